// Answers as different servers write them: the same names under different
// prefixes, or none.
#include <gtest/gtest.h>
#include <kelvo/carddav/dav_requests.h>
#include <kelvo/carddav/multistatus.h>

namespace kelvo::carddav {
namespace {

// One server's way of writing the answer. Since a single test body checks every case, a new body
// must describe the same two collections with the same values. The name becomes part of the test's
// name, so it may hold only letters, digits and underscores and must differ from the others.
struct PrefixCase {
    const char* name;
    const char* body;
};

// The cases differ in where namespaces are declared: on the root with prefixes, as the default
// namespace, and on a response or a single element. A reader that compared prefixes instead of
// namespace URIs would pass one and fail another.
class DiscoveryAnswers : public ::testing::TestWithParam<PrefixCase> {};

TEST_P(DiscoveryAnswers, ReadTheSamePropertiesWhateverThePrefixes) {
    const auto parsed = ParseMultistatus(GetParam().body);
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->responses.size(), 2u);
    const DavResponse& book = parsed->responses[0];
    // The third body has blanks around this href, so the text must be trimmed before it is used as
    // a path.
    EXPECT_EQ(book.href, "/u/book/");
    // The second body names addressbook before collection, so neither flag may depend on the order
    // of the elements in resourcetype.
    EXPECT_TRUE(book.isCollection);
    EXPECT_TRUE(book.isAddressBook);
    EXPECT_EQ(book.displayName, "Family & friends");
    // The quotes are part of an ETag and are kept, so that it can be sent back and compared
    // exactly as the server gave it.
    EXPECT_EQ(book.etag, "\"7\"");
    // The versions come in document order. The third body lists them in content-type elements
    // instead of address-data-type, and leaves the media type out of the second one, so the
    // version attribute is what counts.
    EXPECT_EQ(book.vcardVersions, (std::vector<std::string>{"3.0", "4.0"}));
    // Two bodies wrap the name in a report element and the third puts sync-collection straight
    // into supported-report; both forms must be recognised.
    EXPECT_TRUE(book.supportsSyncCollection);
    EXPECT_EQ(book.currentUserPrincipal, "/u/");
    EXPECT_EQ(book.addressBookHomes, std::vector<std::string>{"/u/"});
    // The 404 propstat holds what the server does not have: nothing is read from it.
    const DavResponse& other = parsed->responses[1];
    // The third body has an addressbook element here too, but in the namespace urn:other and
    // beside resourcetype rather than inside it. It must not turn a plain collection into an
    // address book.
    EXPECT_FALSE(other.isAddressBook);
    EXPECT_TRUE(other.isCollection);
    // The optional has to stay without a value: an empty string would claim that the server gave
    // the collection an empty name.
    EXPECT_FALSE(other.displayName);
}

// The function at the end names each test after its case, so a failure tells which server's form
// was not read.
INSTANTIATE_TEST_SUITE_P(
    Servers, DiscoveryAnswers,
    ::testing::Values(PrefixCase{"PrefixedLikeNextcloud", R"(<?xml version="1.0"?>
<d:multistatus xmlns:d="DAV:" xmlns:card="urn:ietf:params:xml:ns:carddav">
 <d:response><d:href>/u/book/</d:href><d:propstat><d:prop>
  <d:resourcetype><d:collection/><card:addressbook/></d:resourcetype>
  <d:displayname>Family &amp; friends</d:displayname><d:getetag>"7"</d:getetag>
  <card:supported-address-data><card:address-data-type content-type="text/vcard" version="3.0"/>
   <card:address-data-type content-type="text/vcard" version="4.0"/></card:supported-address-data>
  <d:supported-report-set><d:supported-report><d:report><d:sync-collection/></d:report></d:supported-report></d:supported-report-set>
  <d:current-user-principal><d:href>/u/</d:href></d:current-user-principal>
  <card:addressbook-home-set><d:href>/u/</d:href></card:addressbook-home-set>
 </d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>
 <d:response><d:href>/u/cal/</d:href>
  <d:propstat><d:prop><d:resourcetype><d:collection/></d:resourcetype></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat>
  <d:propstat><d:prop><d:displayname/></d:prop><d:status>HTTP/1.1 404 Not Found</d:status></d:propstat>
 </d:response></d:multistatus>)"},
                      PrefixCase{"DefaultNamespaceLikeRadicale", R"(<?xml version="1.0"?>
<multistatus xmlns="DAV:" xmlns:CR="urn:ietf:params:xml:ns:carddav">
 <response><href>/u/book/</href><propstat><prop>
  <resourcetype><CR:addressbook/><collection/></resourcetype>
  <displayname>Family &amp; friends</displayname><getetag>"7"</getetag>
  <CR:supported-address-data><CR:address-data-type version="3.0"/><CR:address-data-type version="4.0"/></CR:supported-address-data>
  <supported-report-set><supported-report><report><sync-collection/></report></supported-report></supported-report-set>
  <current-user-principal><href>/u/</href></current-user-principal>
  <CR:addressbook-home-set><href>/u/</href></CR:addressbook-home-set>
 </prop><status>HTTP/1.1 200 OK</status></propstat></response>
 <response><href>/u/cal/</href><propstat><prop><resourcetype><collection/></resourcetype></prop>
  <status>HTTP/1.1 200 OK</status></propstat>
  <propstat><prop><displayname/></prop><status>HTTP/1.1 404 Not Found</status></propstat></response>
</multistatus>)"},
                      PrefixCase{"UpperCaseRedefinedPrefixesAndBareReportNamesLikeXandikos",
                                 R"(<D:multistatus xmlns:D="DAV:">
 <D:response xmlns:C="urn:ietf:params:xml:ns:carddav"><D:href> /u/book/ </D:href><D:propstat><D:prop>
  <D:resourcetype><D:collection/><C:addressbook/></D:resourcetype>
  <x:displayname xmlns:x="DAV:">Family &amp; friends</x:displayname><D:getetag>"7"</D:getetag>
  <C:supported-address-data><C:content-type content-type="text/vcard" version="3.0"/><C:content-type version="4.0"/></C:supported-address-data>
  <D:supported-report-set><D:supported-report><C:addressbook-multiget/></D:supported-report><D:supported-report><D:sync-collection/></D:supported-report></D:supported-report-set>
  <D:current-user-principal><D:href>/u/</D:href></D:current-user-principal>
  <C:addressbook-home-set><D:href>/u/</D:href></C:addressbook-home-set>
 </D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>
 <D:response><D:href>/u/cal/</D:href><D:propstat><D:prop><D:resourcetype><D:collection/></D:resourcetype>
  <C:addressbook xmlns:C="urn:other"/></D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat>
  <D:propstat><D:prop><D:displayname/></D:prop><D:status>HTTP/1.1 404 Not Found</D:status></D:propstat></D:response>
</D:multistatus>)"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(ParseMultistatus, ReadsSyncChangesCardsAndTheToken) {
    const auto parsed =
        ParseMultistatus(R"(<d:multistatus xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:carddav">
 <d:response><d:href>/b/a.vcf</d:href><d:propstat><d:prop><d:getetag>"1"</d:getetag>
  <c:address-data><![CDATA[BEGIN:VCARD
FN:A & B
END:VCARD
]]></c:address-data></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>
 <d:response><d:href>/b/gone.vcf</d:href><d:status>HTTP/1.1 404 Not Found</d:status></d:response>
 <d:sync-token>http://example.org/sync/42</d:sync-token></d:multistatus>)");
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->responses.size(), 2u);
    // Inside CDATA the ampersand is plain text and must not be taken for the start of an entity.
    // The card arrives with bare line feeds, which the readers of card text therefore have to
    // accept.
    EXPECT_EQ(parsed->responses[0].addressData, "BEGIN:VCARD\nFN:A & B\nEND:VCARD\n");
    // A response whose statuses stand only in its propstats has no status of its own, and 0 says
    // so.
    EXPECT_EQ(parsed->responses[0].status, 0);
    // A sync answer reports a removed member this way: a href with a 404 directly in the response
    // and no properties. This status is what tells it from a changed card.
    EXPECT_EQ(parsed->responses[1].status, 404);
    EXPECT_FALSE(parsed->responses[1].etag);
    EXPECT_EQ(parsed->syncToken, "http://example.org/sync/42");
}

TEST(ParseMultistatus, RefusesWhatIsNoMultistatusAndExpandsNoEntity) {
    std::string why;
    // The page is well-formed, so the reason can name its root element. That tells a login page
    // from an answer that is no XML at all, as in the next case.
    EXPECT_FALSE(ParseMultistatus("<html>Login</html>", &why));
    EXPECT_EQ(why, "the answer is <html>, not a multistatus");
    EXPECT_FALSE(ParseMultistatus("not xml", &why));
    EXPECT_EQ(why, "the answer is not XML");
    // An external entity is neither fetched nor read.
    const auto parsed = ParseMultistatus(R"(<?xml version="1.0"?>
<!DOCTYPE m [<!ENTITY x SYSTEM "file:///etc/hostname">]>
<d:multistatus xmlns:d="DAV:"><d:response><d:href>/b/</d:href><d:propstat><d:prop>
<d:displayname>&x;</d:displayname></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat>
</d:response></d:multistatus>)");
    ASSERT_TRUE(parsed);
    // The reference to the entity leaves the name empty, and the rest of the answer is still read
    // instead of being refused.
    EXPECT_EQ(parsed->responses.at(0).displayName, "");
}

TEST(ErrorReason, NamesThePreconditionOrTheFirstLineOfText) {
    // Only the local name of the element inside d:error is given, without prefix or namespace.
    EXPECT_EQ(
        ErrorReason(
            R"(<d:error xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:carddav"><c:valid-address-data/></d:error>)",
            "application/xml; charset=utf-8"),
        "valid-address-data");
    // Blank lines and indentation before the text are skipped, and what follows the first line
    // with words is dropped.
    EXPECT_EQ(ErrorReason("\n  Bad Request\n\nVCARD object without UID\n", "text/plain"),
              "Bad Request");
    // A page meant for a browser gives no reason, so a caller has to manage with an empty one.
    EXPECT_EQ(ErrorReason("<html><body>oops</body></html>", "text/html"), "");
    // Text over the limit is cut to 200 characters and marked with three dots, so 300 become 203.
    EXPECT_EQ(ErrorReason(std::string(300, 'x'), "text/plain"), std::string(200, 'x') + "...");
}

TEST(DavRequests, EscapeWhatTheyCarry) {
    EXPECT_EQ(XmlEscaped("a&<>\"'"), "a&amp;&lt;&gt;&quot;&apos;");
    const std::vector<std::string> hrefs = {"/b/a&b.vcf"};
    // An ampersand is legal in a path but not in XML text, so a href has to be escaped or the
    // whole report would be malformed.
    EXPECT_NE(MultigetReport(hrefs).find("<d:href>/b/a&amp;b.vcf</d:href>"), std::string::npos);
    EXPECT_NE(MakeAddressBook("<Mine>").find("<d:displayname>&lt;Mine&gt;</d:displayname>"),
              std::string::npos);
    // An empty token is still sent as an element: in a sync-collection report it asks for
    // everything, as on a first run.
    EXPECT_NE(SyncCollectionReport("").find("<d:sync-token/>"), std::string::npos);
    // Each body is a document an XML reader takes.
    for (const std::string& body :
         {DiscoveryPropfind(), EtagPropfind(), SyncCollectionReport("t&1"), MultigetReport(hrefs),
          MakeAddressBook("x")}) {
        std::string why;
        EXPECT_FALSE(ParseMultistatus(body, &why));
        // ParseMultistatus serves as the XML check. These bodies are requests, so it must refuse
        // them, but a reason that begins with "the answer is <" shows that it got as far as the
        // root element; "not XML" would fail here.
        EXPECT_EQ(why.rfind("the answer is <", 0), 0u) << why << ": " << body;
    }
}

}  // namespace
}  // namespace kelvo::carddav
