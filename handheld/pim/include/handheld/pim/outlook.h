// The contact store's object model, as the agent uses it:
//
//   Guid clsid;  ClsidFromProgId(kApplicationProgId, clsid);
//   std::unique_ptr<Application> app;
//   CreateApplication(hh, clsid, IID_Application, app);
//   app->Logon(0);  app->GetDefaultFolder(kFolderContacts, folder);
//   folder->GetItems(items);  items->GetCount(n);  items->Item(1, contact);
//   contact->QueryInterface(IID_ItemProperties, props);  ...
//   app->Logoff();
//
// Every call answers an HRESULT (0 success, negative failure). Objects are
// released by destroying them, in any order: each keeps what it needs alive.
// The Handheld (or the fault switchboard) given at creation must outlive
// every object.
//
// A contact item is a snapshot of one contact taken when it was delivered;
// its writers, set-properties and stream commits change the snapshot, and
// Save (through the item or its property interface) writes it to the store.
// A new item from Add joins the store, at its end, when first saved. Saving
// a contact without a "file as" name fills it from the name fields; a save
// with nothing changed since the last writes nothing.
//
// Like the platform's store, a logged-on application groups its work into
// few transactions: a walk (a count, then items by ascending index) reads
// one snapshot of the store, and its writes are committed a few hundred at
// a time, between items, and at every count and log off. Other connections
// see only what was committed, never a contact half-saved; a process that
// dies keeps what it committed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>

#include "handheld/pim/contact_fields.h"
#include "handheld/pim/guid.h"
#include "handheld/pim/property_value.h"
#include "handheld/pim/results.h"
#include "handheld/pim/sys_string.h"

namespace handheld {
class Faults;
class Handheld;
}  // namespace handheld

namespace handheld::pim {

inline constexpr std::int32_t kFolderContacts = 10;

// Open-property access.
inline constexpr std::uint32_t kAccessRead = 0x80000000u;
inline constexpr std::uint32_t kAccessReadWrite = 0xC0000000u;

// Stream seek origins.
inline constexpr std::uint32_t kSeekSet = 0;
inline constexpr std::uint32_t kSeekCurrent = 1;
inline constexpr std::uint32_t kSeekEnd = 2;

// The largest stream the store keeps.
inline constexpr std::uint64_t kMaxStreamBytes = 64u * 1024u * 1024u;

class Stream {
public:
    virtual ~Stream() = default;
    virtual HRESULT Seek(std::int64_t move, std::uint32_t origin, std::uint64_t* newPosition) = 0;
    virtual HRESULT Read(std::span<std::uint8_t> buffer, std::uint32_t* read) = 0;
    virtual HRESULT Write(std::span<const std::uint8_t> data, std::uint32_t* written) = 0;
    virtual HRESULT SetSize(std::uint64_t size) = 0;
    // Hands the stream's content to its item (saved with the item).
    virtual HRESULT Commit(std::uint32_t flags) = 0;
};

class ItemProperties {
public:
    virtual ~ItemProperties() = default;
    // With an empty or too small buffer: E_INSUFFICIENT_BUFFER and `size` =
    // bytes needed. Otherwise S_OK: one PropertyValue per identifier at the
    // start of `buffer`, the texts they point to behind them, in the buffer.
    virtual HRESULT GetProps(std::span<const std::uint32_t> ids, std::uint32_t flags,
                             std::span<std::uint8_t> buffer, std::uint32_t& size) = 0;
    // Text properties only; a null text or kPropDelete removes the property.
    virtual HRESULT SetProps(std::uint32_t flags, std::span<const PropertyValue> values) = 0;
    virtual HRESULT Save() = 0;
    // A stream property; kAccessRead fails when it is absent, kAccessReadWrite
    // starts an absent one empty.
    virtual HRESULT OpenProperty(std::uint32_t id, std::uint32_t access,
                                 std::unique_ptr<Stream>& out) = 0;
};

class ContactItem {
public:
    virtual ~ContactItem() = default;
    // which: 1 (Birthday) or 2 (Anniversary). kNoDate when not set; writing
    // kNoDate clears the date.
    virtual HRESULT GetDate(std::size_t which, double& date) = 0;
    virtual HRESULT SetDate(std::size_t which, double date) = 0;
    // field: 1..48 (kTextNames). A null string when the text is absent; an
    // empty text written clears it.
    virtual HRESULT GetText(std::size_t field, SysString& text) = 0;
    virtual HRESULT SetText(std::size_t field, std::u16string_view text) = 0;
    virtual HRESULT Save() = 0;
    // The item value: the contact's object identifier (0 before first save).
    virtual HRESULT GetOid(std::int32_t& oid) = 0;
    virtual HRESULT QueryInterface(const Guid& iid, std::unique_ptr<ItemProperties>& out) = 0;
};

class ItemCollection {
public:
    virtual ~ItemCollection() = default;
    virtual HRESULT Add(std::unique_ptr<ContactItem>& out) = 0;
    virtual HRESULT GetCount(std::int32_t& count) = 0;
    // index from 1.
    virtual HRESULT Item(std::int32_t index, std::unique_ptr<ContactItem>& out) = 0;
    virtual HRESULT Remove(std::int32_t index) = 0;
    // IID_Items2: the same collection through its restore interface.
    virtual HRESULT QueryInterface(const Guid& iid, std::unique_ptr<ItemCollection>& out) = 0;
};

class Folder {
public:
    virtual ~Folder() = default;
    virtual HRESULT GetItems(std::unique_ptr<ItemCollection>& out) = 0;
};

class Application {
public:
    virtual ~Application() = default;
    virtual HRESULT Logon(std::uintptr_t window) = 0;
    virtual HRESULT Logoff() = 0;
    // Needs a log on first. Only kFolderContacts is kept by this store.
    virtual HRESULT GetDefaultFolder(std::int32_t kind, std::unique_ptr<Folder>& out) = 0;
};

// CO_E_CLASSSTRING for a name the handheld does not know.
HRESULT ClsidFromProgId(Handheld& handheld, std::u16string_view progId, Guid& clsid);
HRESULT ClsidFromProgId(std::u16string_view progId, Guid& clsid, Faults* faults);

// Creates the application object over the handheld's contact store. Fails
// (REGDB_E_CLASSNOTREG) when the handheld has no contact store.
HRESULT CreateApplication(Handheld& handheld, const Guid& clsid, const Guid& iid,
                          std::unique_ptr<Application>& out);
// The same over a store file, with `faults` (may be null) consulted.
HRESULT CreateApplication(const std::filesystem::path& storeFile, Faults* faults, const Guid& clsid,
                          const Guid& iid, std::unique_ptr<Application>& out);

// Objects of this model alive in the process, for leak checks in tests.
std::size_t LiveObjectCount();

}  // namespace handheld::pim
