/*
 * Turns WebDAV replies into plain values and error replies into one short line of text.
 * ParseMultistatus has libxml2 build a tree, checks the root element and sends each response
 * element through ReadResponse, which passes the properties of its successful propstats to
 * ReadProp; all of these fill one DavResponse. ErrorReason uses the same parser for XML bodies,
 * but falls back to the first line of other text. Strings are copied out of the tree, so the
 * results stay valid after the Doc frees it.
 */
#include <kelvo/carddav/multistatus.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace kelvo::carddav {
namespace {

constexpr const char* kDav = "DAV:";
constexpr const char* kCardDav = "urn:ietf:params:xml:ns:carddav";

struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using Doc = std::unique_ptr<xmlDoc, DocFree>;

// Compares the namespace URI and not the prefix, since servers choose prefixes freely: <d:href>
// and <href xmlns="DAV:"> both match. An element without a namespace never matches.
bool Is(const xmlNode* node, const char* ns, const char* name) {
    return node->type == XML_ELEMENT_NODE && node->ns != nullptr && node->ns->href != nullptr &&
           std::strcmp(reinterpret_cast<const char*>(node->ns->href), ns) == 0 &&
           std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

template <typename F>
void ForChildren(const xmlNode* node, F&& f) {
    for (const xmlNode* child = node->children; child != nullptr; child = child->next)
        if (child->type == XML_ELEMENT_NODE) f(child);
}

const xmlNode* Child(const xmlNode* node, const char* ns, const char* name) {
    for (const xmlNode* child = node->children; child != nullptr; child = child->next)
        if (Is(child, ns, name)) return child;
    return nullptr;
}

std::string Content(const xmlNode* node) {
    // libxml2 returns a newly allocated string holding the text of all descendants, so it has to
    // be copied and then released with xmlFree.
    xmlChar* text = xmlNodeGetContent(node);
    std::string out = text != nullptr ? reinterpret_cast<const char*>(text) : "";
    xmlFree(text);
    return out;
}

std::string Trimmed(std::string text) {
    const std::size_t begin = text.find_first_not_of(" \t\r\n");
    // Text of white space alone has no first character to keep; going on with npos would make
    // substr throw.
    if (begin == std::string::npos) return {};
    const std::size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

// "HTTP/1.1 404 Not Found" -> 404; 0 when it is not a status line.
int StatusCode(const std::string& line) {
    const std::size_t space = line.find(' ');
    if (space == std::string::npos) return 0;
    // atoi stops at the first non-digit, so the phrase after the number is ignored, and a word in
    // the number's place gives 0.
    return std::atoi(line.c_str() + space + 1);
}

// An absent href gives nullopt, while an href element with no text gives an empty string.
std::optional<std::string> Href(const xmlNode* node) {
    if (const xmlNode* href = Child(node, kDav, "href")) return Trimmed(Content(href));
    return std::nullopt;
}

// Sets just the fields whose property is present, so several propstats of one response add up. A
// repeated single value overwrites the earlier one, while address book homes and vCard versions
// are appended.
void ReadProp(const xmlNode* prop, DavResponse& response) {
    ForChildren(prop, [&](const xmlNode* p) {
        if (Is(p, kDav, "getetag")) {
            response.etag = Trimmed(Content(p));
        } else if (Is(p, kDav, "displayname")) {
            response.displayName = Trimmed(Content(p));
        } else if (Is(p, kDav, "resourcetype")) {
            response.isCollection = Child(p, kDav, "collection") != nullptr;
            response.isAddressBook = Child(p, kCardDav, "addressbook") != nullptr;
        } else if (Is(p, kDav, "current-user-principal")) {
            // A principal that holds no href, such as DAV:unauthenticated, ends up as nullopt.
            response.currentUserPrincipal = Href(p);
        } else if (Is(p, kCardDav, "addressbook-home-set")) {
            ForChildren(p, [&](const xmlNode* h) {
                if (Is(h, kDav, "href")) response.addressBookHomes.push_back(Trimmed(Content(h)));
            });
        } else if (Is(p, kCardDav, "supported-address-data")) {
            ForChildren(p, [&](const xmlNode* type) {
                // Some servers name the element content-type.
                if (!Is(type, kCardDav, "address-data-type") && !Is(type, kCardDav, "content-type"))
                    return;
                // xmlGetProp allocates its result and returns null when the attribute is absent;
                // such a type adds no version.
                xmlChar* version = xmlGetProp(type, reinterpret_cast<const xmlChar*>("version"));
                if (version != nullptr)
                    response.vcardVersions.emplace_back(reinterpret_cast<const char*>(version));
                xmlFree(version);
            });
        } else if (Is(p, kDav, "supported-report-set")) {
            // <report> around the report's name, or (Xandikos) the name alone.
            ForChildren(p, [&](const xmlNode* supported) {
                const xmlNode* report = Child(supported, kDav, "report");
                if (Child(report != nullptr ? report : supported, kDav, "sync-collection") !=
                    nullptr)
                    response.supportsSyncCollection = true;
            });
        } else if (Is(p, kCardDav, "address-data")) {
            // Not trimmed, unlike the other text properties, so the vCard keeps its closing line
            // break.
            response.addressData = Content(p);
        }
    });
}

// A response can carry a status of its own, as for a member that is gone, or propstats with a
// status each; only the first kind goes into response.status. A missing href becomes an empty
// string.
DavResponse ReadResponse(const xmlNode* node) {
    DavResponse response;
    response.href = Href(node).value_or(std::string());
    if (const xmlNode* status = Child(node, kDav, "status"))
        response.status = StatusCode(Trimmed(Content(status)));
    ForChildren(node, [&](const xmlNode* propstat) {
        if (!Is(propstat, kDav, "propstat")) return;
        const xmlNode* status = Child(propstat, kDav, "status");
        // A propstat without a status counts as successful, but one whose status cannot be read
        // yields 0 and is skipped. Properties under a 404 come as empty elements; reading them
        // would overwrite good values, such as the etag, with empty ones.
        const int code = status != nullptr ? StatusCode(Trimmed(Content(status))) : 200;
        const xmlNode* prop = Child(propstat, kDav, "prop");
        if (code >= 200 && code < 300 && prop != nullptr) ReadProp(prop, response);
    });
    return response;
}

Doc ReadDocument(std::string_view body) {
    // xmlReadMemory takes the length as an int, so a larger body is turned down before the cast.
    // Callers see the same null as for a body that does not parse.
    if (body.size() > static_cast<std::size_t>(INT32_MAX)) return nullptr;
    // NONET keeps the parser off the network, NOERROR and NOWARNING keep it from printing, and
    // NOCDATA turns CDATA sections into ordinary text nodes.
    return Doc(xmlReadMemory(body.data(), static_cast<int>(body.size()), nullptr, nullptr,
                             XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING |
                                 XML_PARSE_NOCDATA | XML_PARSE_COMPACT));
}

}  // namespace

// Returns nullopt when the body does not parse or has another root element; only then is why
// written, and it may be null. A multistatus without responses is a valid, empty result.
std::optional<Multistatus> ParseMultistatus(std::string_view body, std::string* why) {
    const Doc doc = ReadDocument(body);
    const xmlNode* root = doc != nullptr ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (root == nullptr) {
        if (why != nullptr) *why = "the answer is not XML";
        return std::nullopt;
    }
    if (!Is(root, kDav, "multistatus")) {
        if (why != nullptr)
            *why = std::string("the answer is <") + reinterpret_cast<const char*>(root->name) +
                   ">, not a multistatus";
        return std::nullopt;
    }
    Multistatus result;
    ForChildren(root, [&](const xmlNode* node) {
        if (Is(node, kDav, "response"))
            result.responses.push_back(ReadResponse(node));
        else if (Is(node, kDav, "sync-token"))
            result.syncToken = Trimmed(Content(node));
    });
    return result;
}

// Returns an empty string when there is nothing useful to show, as for an HTML page, whose markup
// would make a poor message.
std::string ErrorReason(std::string_view body, std::string_view contentType) {
    std::string reason;
    if (contentType.find("xml") != std::string_view::npos) {
        const Doc doc = ReadDocument(body);
        const xmlNode* root = doc != nullptr ? xmlDocGetRootElement(doc.get()) : nullptr;
        if (root != nullptr && Is(root, kDav, "error")) {
            ForChildren(root, [&](const xmlNode* condition) {
                if (reason.empty()) reason = reinterpret_cast<const char*>(condition->name);
            });
            // The root's content is the text of all its descendants. A valid-sync-token condition
            // holding "Token expired" gives "valid-sync-token: Token expired"; an empty condition
            // gives its name alone.
            const std::string text = Trimmed(Content(root));
            if (!text.empty() && text != reason) reason += reason.empty() ? text : ": " + text;
        }
    } else if (contentType.find("html") == std::string_view::npos) {
        std::string_view rest = body;
        while (!rest.empty()) {
            const std::size_t end = rest.find('\n');
            // On the last line end is npos, and substr then takes all that remains.
            const std::string line = Trimmed(std::string(rest.substr(0, end)));
            if (!line.empty()) {
                reason = line;
                break;
            }
            if (end == std::string_view::npos) break;
            rest.remove_prefix(end + 1);
        }
    }
    // Control characters, line breaks among them, become spaces so the reason stays on one line.
    // The unsigned cast keeps UTF-8 bytes above 0x7F from looking negative and being replaced.
    for (char& c : reason)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    if (reason.size() > 200) {
        // Steps back over UTF-8 continuation bytes so that no character is split. If a three-byte
        // character fills bytes 199 to 201, byte 200 is a continuation, cut becomes 199 and the
        // whole character is dropped.
        std::size_t cut = 200;
        while (cut > 0 && (static_cast<unsigned char>(reason[cut]) & 0xC0) == 0x80) --cut;
        reason = reason.substr(0, cut) + "...";
    }
    return reason;
}

}  // namespace kelvo::carddav
