// The agent's view of the handheld's two contact stores. Each object holds
// what it obtained from the platform and gives it back, in reverse order,
// when it is destroyed, on every path.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "kelvo/backupfile/contact_access.h"

namespace kelvo::agent {

// The contacts folder's item collection of a logged-on application.
// Destroying it releases the collection and the folder, logs off and
// releases the application object.
class ContactCollection {
public:
    virtual ~ContactCollection() = default;
    virtual std::optional<std::uint32_t> Count() = 0;
    // Item `index` (from 1); null when the store cannot deliver it.
    virtual std::unique_ptr<backupfile::ContactItem> Item(std::uint32_t index) = 0;
    // A new, empty contact; null when none can be added.
    virtual std::unique_ptr<backupfile::ContactItem> Add() = 0;
    virtual void Remove(std::uint32_t index) = 0;
    // Ends the session with the store, which writes what it still holds;
    // false when that failed, so the last contacts saved may be missing.
    // The collection is not used afterwards.
    virtual bool Close() = 0;
};

// A backup and a restore reach the store through different class and
// interface identifiers.
enum class StoreUse { Backup, Restore };

// The SIM Manager's phonebook entry (1040 bytes on the platform).
inline constexpr std::uint32_t kPhonebookEntrySize = 1040;
inline constexpr std::uint32_t kPhonebookAllFields = 15;
inline constexpr std::size_t kPhonebookFieldUnits = 256;

struct PhonebookEntry {
    std::uint32_t size = kPhonebookEntrySize;
    std::uint32_t parameterMask = kPhonebookAllFields;
    std::array<char16_t, kPhonebookFieldUnits> address{};
    std::uint32_t addressType = 0;
    std::uint32_t numberingPlan = 0;
    std::array<char16_t, kPhonebookFieldUnits> text{};
};

struct SimCapabilities {
    std::uint32_t longestAddress = 0;  // characters
    std::uint32_t longestText = 0;     // characters
};

struct PhonebookStatus {
    std::uint32_t used = 0;
    std::uint32_t places = 0;
};

// An initialised SIM Manager; destroying it deinitialises it. Every call is
// on the SIM card's own phonebook (storage 0x10).
class SimPhonebook {
public:
    virtual ~SimPhonebook() = default;
    virtual std::optional<SimCapabilities> Capabilities() = 0;
    virtual std::optional<PhonebookStatus> Status() = 0;
    // True when the read answered 0 and filled the entry.
    virtual bool ReadEntry(std::uint32_t index, PhonebookEntry& entry) = 0;
    // At the first free place; the result is not relied on.
    virtual void WriteEntry(const PhonebookEntry& entry) = 0;
    virtual void DeleteEntry(std::uint32_t index) = 0;
};

class ContactStores {
public:
    virtual ~ContactStores() = default;
    // Creates the application object, logs on and gets the contacts folder
    // and its item collection; null when any of these fails (whatever was
    // obtained is given back).
    virtual std::unique_ptr<ContactCollection> OpenContacts(StoreUse use) = 0;
    // Null when the SIM Manager cannot be initialised.
    virtual std::unique_ptr<SimPhonebook> InitialiseSim() = 0;
};

}  // namespace kelvo::agent
