#include <kelvo/carddav/dav_requests.h>

namespace kelvo::carddav {
namespace {

constexpr std::string_view kHead = R"(<?xml version="1.0" encoding="utf-8"?>)"
                                   "\n";

}  // namespace

std::string XmlEscaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

std::string DiscoveryPropfind() {
    return std::string(kHead) +
           R"(<d:propfind xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:carddav"><d:prop>)"
           "<d:resourcetype/><d:displayname/><d:current-user-principal/>"
           "<c:addressbook-home-set/><c:supported-address-data/><d:supported-report-set/>"
           "</d:prop></d:propfind>\n";
}

std::string EtagPropfind() {
    return std::string(kHead) +
           R"(<d:propfind xmlns:d="DAV:"><d:prop><d:getetag/><d:resourcetype/></d:prop></d:propfind>)"
           "\n";
}

std::string SyncCollectionReport(std::string_view token) {
    std::string body(kHead);
    body += R"(<d:sync-collection xmlns:d="DAV:">)";
    body += token.empty() ? "<d:sync-token/>"
                          : "<d:sync-token>" + XmlEscaped(token) + "</d:sync-token>";
    body += "<d:sync-level>1</d:sync-level><d:prop><d:getetag/></d:prop></d:sync-collection>\n";
    return body;
}

std::string MultigetReport(std::span<const std::string> hrefs) {
    std::string body(kHead);
    body += R"(<c:addressbook-multiget xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:carddav">)"
            "<d:prop><d:getetag/><c:address-data/></d:prop>";
    for (const std::string& href : hrefs) body += "<d:href>" + XmlEscaped(href) + "</d:href>";
    body += "</c:addressbook-multiget>\n";
    return body;
}

std::string MakeAddressBook(std::string_view displayName) {
    return std::string(kHead) +
           R"(<d:mkcol xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:carddav"><d:set><d:prop>)"
           "<d:resourcetype><d:collection/><c:addressbook/></d:resourcetype>"
           "<d:displayname>" +
           XmlEscaped(displayName) + "</d:displayname></d:prop></d:set></d:mkcol>\n";
}

}  // namespace kelvo::carddav
