/*
 * Checks how URLs are split, how a server's hrefs are resolved against a base, how a UID becomes a
 * card's path and which hosts count as this computer.
 */
#include <gtest/gtest.h>
#include <kelvo/carddav/url.h>

namespace kelvo::carddav {
namespace {

TEST(ParseUrl, TakesHttpAndHttpsWithAHostOnly) {
    const auto url = ParseUrl("HTTPS://Cloud.Example.org:8443/remote.php/dav?x=1#y");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme, "https");
    EXPECT_EQ(url->host, "cloud.example.org");
    // host is in lower case for comparing, while Origin keeps the spelling given; query and
    // fragment are dropped from the path.
    EXPECT_EQ(url->Origin(), "https://Cloud.Example.org:8443");
    EXPECT_EQ(url->path, "/remote.php/dav");
    EXPECT_EQ(ParseUrl("http://[::1]:5232")->host, "::1");
    EXPECT_EQ(ParseUrl("http://[::1]:5232")->path, "/");
    for (const char* refused : {"ftp://host/", "host/path", "https:///path",
                                "https://user:pw@host/", "https://a b/", "http://[::1/"})
        EXPECT_FALSE(ParseUrl(refused)) << refused;
}

TEST(Resolve, HrefsOfEveryShapeLandOnTheServer) {
    const Url base = *ParseUrl("https://h:1/dav/user/");
    EXPECT_EQ(Resolve(base, "/dav/user/book/")->Text(), "https://h:1/dav/user/book/");
    EXPECT_EQ(Resolve(base, "https://h:1/x/")->Text(), "https://h:1/x/");
    EXPECT_EQ(Resolve(base, "book/a.vcf")->Text(), "https://h:1/dav/user/book/a.vcf");
    // %40 and %7e are decoded, but the cut-off %2 is no full escape and stays as it is.
    EXPECT_EQ(PathKey("/a%40b/%7e%2"), "/a@b/~%2");
    EXPECT_EQ(AsCollection("/a"), "/a/");
    EXPECT_EQ(AsCollection("/a/"), "/a/");
}

TEST(CardPath, EscapesAllButUnreservedAndDropsTheUrnOfAUuid) {
    EXPECT_EQ(CardPath("/b", "urn:uuid:6b656c76-6f01"), "/b/6b656c76-6f01.vcf");
    EXPECT_EQ(CardPath("/b/", "a/b?c#d é"), "/b/a%2Fb%3Fc%23d%20%C3%A9.vcf");
    // The slash is escaped, so the UID remains one segment below the book instead of leading out
    // of it.
    EXPECT_EQ(CardPath("/b/", "../x"), "/b/..%2Fx.vcf");
}

TEST(IsLoopback, OnlyThisComputer) {
    for (const char* host : {"127.0.0.1", "127.1.2.3", "::1", "localhost"})
        EXPECT_TRUE(IsLoopback(host));
    // A name that merely begins with localhost is another host.
    for (const char* host : {"128.0.0.1", "example.org", "localhost.example.org", "10.0.0.1"})
        EXPECT_FALSE(IsLoopback(host)) << host;
}

}  // namespace
}  // namespace kelvo::carddav
