// The bodies of the WebDAV and CardDAV requests the client sends.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace kelvo::carddav {

// PROPFIND of what discovery needs of a URL: resource type, display name,
// current-user-principal, addressbook-home-set, supported-address-data,
// supported-report-set.
std::string DiscoveryPropfind();
// PROPFIND of the members' etags and resource types (Depth: 1).
std::string EtagPropfind();
// REPORT sync-collection (RFC 6578) from `token` (empty: from the start).
std::string SyncCollectionReport(std::string_view token);
// REPORT addressbook-multiget of the cards at `hrefs` (paths).
std::string MultigetReport(std::span<const std::string> hrefs);
// MKCOL (RFC 5689) of an address book named `displayName`.
std::string MakeAddressBook(std::string_view displayName);

// `text` with &, <, >, " and ' as XML references.
std::string XmlEscaped(std::string_view text);

}  // namespace kelvo::carddav
