/*
 * Looks up logins in one netrc text that has two entries for the same host, a macro, comments and
 * a default. An empty user name takes the host's first entry, a given one has to match.
 */
#include <gtest/gtest.h>
#include <kelvo/carddav/netrc.h>

namespace kelvo::carddav {
namespace {

// The blank line after the macro ends its body. Without it the entry for grace would belong to the
// macro too.
constexpr const char* kNetrc = R"(# comments are words too for ftp; no host is named so
machine dav.example.org login ada password "pass word \"1\""
macdef init
machine dav.example.org login evil password macro

machine dav.example.org
  login grace
  password second
machine other.example.org login ada password other
default login anon password guest
)";

TEST(FindNetrcEntry, TakesTheHostsEntryForTheUserOrTheDefault) {
    auto entry = FindNetrcEntry(kNetrc, "dav.example.org", "");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->login, "ada");
    EXPECT_EQ(entry->password, "pass word \"1\"");
    entry = FindNetrcEntry(kNetrc, "dav.example.org", "grace");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->password, "second");
    // A macro's body holds no entries.
    EXPECT_EQ(FindNetrcEntry(kNetrc, "dav.example.org", "evil"), std::nullopt);
    entry = FindNetrcEntry(kNetrc, "unknown.example.org", "");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->login, "anon");
    // A file that ends right after the word password still gives an entry, with an empty password.
    EXPECT_EQ(FindNetrcEntry("machine a login b password", "a", "b")->password, "");
    EXPECT_FALSE(FindNetrcEntry("", "a", ""));
}

}  // namespace
}  // namespace kelvo::carddav
