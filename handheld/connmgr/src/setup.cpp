/*
 * Creates the registry keys of the standard destinations and the parent key for GPRS connections,
 * then adds the built-in certificate to the trusted ones, stopping at the first failure.
 */
#include "handheld/connmgr/setup.h"

#include "handheld/connmgr/places.h"
#include "handheld/connmgr/provisioner.h"
#include "handheld/core/handheld.h"

namespace handheld::connmgr {

bool SetUpConnectionManager(Handheld& handheld) {
    Registry& registry = handheld.registry();
    for (const StandardDestination& destination : kStandardDestinations) {
        RegKey key;
        if (registry.CreateKey(HKEY_LOCAL_MACHINE,
                               std::u16string(kDestinationsKey) + u"\\" + destination.name,
                               key) != ERROR_SUCCESS ||
            key.SetString(u"DestId", destination.destId) != ERROR_SUCCESS)
            return false;
    }
    // Created without values, so the parent key exists before a package adds a connection.
    RegKey connections;
    if (registry.CreateKey(HKEY_LOCAL_MACHINE, kGprsConnectionsKey, connections) != ERROR_SUCCESS)
        return false;
    return TrustCertificates(handheld, BuiltInTrustedCertificate());
}

}  // namespace handheld::connmgr
