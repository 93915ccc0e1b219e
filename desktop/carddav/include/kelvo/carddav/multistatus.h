// A WebDAV multistatus answer (RFC 4918), read for the properties a
// CardDAV client asks for. Elements are known by namespace and local name,
// whatever prefix the server chose.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo::carddav {

struct DavResponse {
    std::string href;  // as the server wrote it
    // The status of the response itself (sync-collection says 404 for a
    // member that went); 0 when it gave its status per property instead.
    int status = 0;

    // Properties found (in a propstat with a 2xx status).
    std::optional<std::string> etag;
    std::optional<std::string> displayName;
    bool isCollection = false;
    bool isAddressBook = false;
    std::optional<std::string> currentUserPrincipal;  // href
    std::vector<std::string> addressBookHomes;        // hrefs
    // The vCard versions of supported-address-data ("3.0", "4.0"); empty
    // when the server did not say.
    std::vector<std::string> vcardVersions;
    bool supportsSyncCollection = false;
    std::optional<std::string> addressData;  // the card, from a multiget
};

struct Multistatus {
    std::vector<DavResponse> responses;
    std::optional<std::string> syncToken;  // of a sync-collection report
};

// Empty when the body is not a multistatus document (the reason in `why`).
// No DTD is loaded and no entity expanded.
std::optional<Multistatus> ParseMultistatus(std::string_view body, std::string* why = nullptr);

// The text of a server's error body worth showing: the name of the first
// precondition of a DAV:error document, else the body's first line of text,
// cut to 200 bytes; empty when there is none.
std::string ErrorReason(std::string_view body, std::string_view contentType);

}  // namespace kelvo::carddav
