#include "handheld/pim/outlook.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "handheld/core/faults.h"
#include "handheld/core/handheld.h"
#include "handheld/pim/contact_store.h"
#include "handheld/pim/pim_faults.h"

namespace handheld::pim {

namespace {

std::atomic<std::size_t> gLiveObjects{0};

// Counts an object of the model for as long as it lives.
struct Live {
    Live() { ++gLiveObjects; }
    Live(const Live&) { ++gLiveObjects; }
    Live& operator=(const Live&) = default;
    ~Live() { --gLiveObjects; }
};

// The longest text set-properties reads from a caller's pointer.
constexpr std::size_t kMaxPropertyText = 0xFFFF;

// A logged-on application's writes are committed about this many at a time,
// between items (a new item, a removal, the next item of a walk), and at
// every count and log off: a contact's two saves are never split.
constexpr std::uint32_t kWritesPerCommit = 256;

// The contact a ContactItem and its property interface share, and what of
// it has changed since the store last had it: a save writes only that.
struct ItemState {
    ItemState() = default;
    ItemState(ContactRecord&& delivered, bool isStored)
        : record(std::move(delivered)), stored(isStored) {}
    ContactRecord record;
    bool stored = false;
    bool columnsChanged = false;     // dates and texts
    bool propertiesChanged = false;  // extended properties
};

// One logged-on connection to the store, shared by every object of it.
//
// Consulting the fault switchboard costs a write transaction, and a walk
// over the store asks about some thirty faults per contact. So the session
// keeps the names of the faults that are set, refreshed by every collection
// operation, and consumes a fault only when its name is among them.
struct Session {
    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session() { WriteHeld(); }  // the store commits it as it closes

    std::unique_ptr<ContactStore> store;
    Faults* faults = nullptr;
    std::vector<std::string> armed;  // sorted
    std::int32_t lastItem = 0;       // the index Item last delivered in this walk

    // A new contact's first save, held back until the session next reaches
    // the store, so that the save which nearly always follows (a restore
    // saves the properties, then the texts) joins it in one INSERT. Nothing
    // outside the session can tell: other connections see only what a
    // grouped commit made visible, and every call that reaches the store
    // writes the held save first. `heldAsSaved` keeps the parts of the
    // contact as they were saved once they change before its next save;
    // only the part a change touches is copied (a restore sets the texts
    // after the first save: the properties, pictures and all, are never
    // copied).
    std::shared_ptr<ItemState> held;
    struct AsSaved {
        std::optional<std::array<double, kDateCount>> dates;  // with the texts: the columns
        std::optional<std::array<std::optional<std::u16string>, kTextCount>> texts;
        std::optional<std::map<std::uint32_t, PropertyData>> properties;
    };
    AsSaved heldAsSaved;

    // Writes the held save; false (the contact still new) when that failed.
    bool WriteHeld() {
        if (!held) return true;
        const std::shared_ptr<ItemState> item = std::move(held);
        held.reset();
        AsSaved asSaved = std::exchange(heldAsSaved, {});
        std::int64_t oid = 0;
        bool written = false;
        if (!asSaved.texts && !asSaved.properties) {
            // Nothing but the session holds it still (the application let
            // go of the item): the contact is handed over, not copied.
            if (item.use_count() == 1) {
                written = store->Add(std::move(item->record), oid);
            } else {
                written = store->Add(ContactRecord(item->record), oid);
            }
        } else {
            ContactRecord saved;
            saved.dates = asSaved.dates ? *asSaved.dates : item->record.dates;
            saved.texts = asSaved.texts ? std::move(*asSaved.texts) : item->record.texts;
            saved.properties =
                asSaved.properties ? std::move(*asSaved.properties) : item->record.properties;
            written = store->Add(std::move(saved), oid);
        }
        if (!written) return false;
        item->record.oid = oid;
        item->stored = true;
        return true;
    }

    // Before a held contact changes: what was saved of the part that
    // changes is kept as it was.
    enum class Part { Columns, Properties };
    void BeforeChange(const ItemState& item, Part part) {
        if (held.get() != &item) return;
        if (part == Part::Columns && !heldAsSaved.texts) {
            heldAsSaved.dates = item.record.dates;
            heldAsSaved.texts = item.record.texts;
        } else if (part == Part::Properties && !heldAsSaved.properties) {
            heldAsSaved.properties = item.record.properties;
        }
    }

    // A count begins a walk, and so does an item at or before the last one:
    // either reads the store afresh.
    void BeginWalk() {
        store->Release();
        lastItem = 0;
    }

    void Refresh() {
        armed.clear();
        if (faults == nullptr) return;
        for (auto& fault : faults->List()) armed.push_back(std::move(fault.name));
        std::sort(armed.begin(), armed.end());
    }

    bool Fails(std::string_view fault) {
        if (faults == nullptr || !std::binary_search(armed.begin(), armed.end(), fault))
            return false;
        return faults->Consume(fault);
    }

    // As long as a slow store takes for one contact.
    void Pause() {
        if (faults == nullptr || !std::binary_search(armed.begin(), armed.end(), faults::kDelay))
            return;
        const std::int64_t delay = faults->Number(faults::kDelay, 0);
        if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    }

    // A fault named from an argument (`name(argument)`), whose name is built
    // only when some fault is set: a walk asks for over a dozen per contact,
    // nearly always with none set.
    template <typename Name, typename Argument>
    bool Fails(Name name, Argument argument) {
        return !armed.empty() && Fails(name(argument));
    }
};

class StreamImpl final : public Stream {
public:
    StreamImpl(std::shared_ptr<Session> session, std::shared_ptr<ItemState> item, std::uint32_t id,
               bool writable, std::vector<std::uint8_t> data)
        : session_(std::move(session)),
          item_(std::move(item)),
          id_(id),
          writable_(writable),
          data_(std::move(data)) {}

    HRESULT Seek(std::int64_t move, std::uint32_t origin, std::uint64_t* newPosition) override {
        std::int64_t base = 0;
        switch (origin) {
            case kSeekSet:
                base = 0;
                break;
            case kSeekCurrent:
                base = static_cast<std::int64_t>(position_);
                break;
            case kSeekEnd:
                base = static_cast<std::int64_t>(data_.size());
                break;
            default:
                return STG_E_INVALIDFUNCTION;
        }
        if ((move < 0 && base + move < 0) ||
            (move > 0 && static_cast<std::uint64_t>(base + move) > kMaxStreamBytes)) {
            return STG_E_INVALIDFUNCTION;
        }
        position_ = static_cast<std::uint64_t>(base + move);
        if (newPosition != nullptr) *newPosition = position_;
        return S_OK;
    }

    HRESULT Read(std::span<std::uint8_t> buffer, std::uint32_t* read) override {
        std::uint64_t count = 0;
        if (position_ < data_.size()) {
            count = std::min<std::uint64_t>(buffer.size(), data_.size() - position_);
            std::memcpy(buffer.data(), data_.data() + position_, static_cast<std::size_t>(count));
            position_ += count;
        }
        if (read != nullptr) *read = static_cast<std::uint32_t>(count);
        return S_OK;
    }

    HRESULT Write(std::span<const std::uint8_t> bytes, std::uint32_t* written) override {
        if (written != nullptr) *written = 0;
        if (!writable_) return STG_E_ACCESSDENIED;
        if (session_->Fails(faults::WriteStream, id_)) return STG_E_WRITEFAULT;
        const std::uint64_t end = position_ + bytes.size();
        if (end > kMaxStreamBytes) return STG_E_MEDIUMFULL;
        if (end > data_.size()) data_.resize(static_cast<std::size_t>(end));
        std::memcpy(data_.data() + position_, bytes.data(), bytes.size());
        position_ = end;
        if (written != nullptr) *written = static_cast<std::uint32_t>(bytes.size());
        return S_OK;
    }

    HRESULT SetSize(std::uint64_t size) override {
        if (!writable_) return STG_E_ACCESSDENIED;
        if (session_->Fails(faults::WriteStream, id_)) return STG_E_WRITEFAULT;
        if (size > kMaxStreamBytes) return STG_E_MEDIUMFULL;
        data_.resize(static_cast<std::size_t>(size));
        return S_OK;
    }

    HRESULT Commit(std::uint32_t /*flags*/) override {
        if (!writable_) return S_OK;  // nothing to hand over
        if (session_->Fails(faults::WriteStream, id_)) return STG_E_WRITEFAULT;
        session_->BeforeChange(*item_, Session::Part::Properties);
        item_->record.properties[id_] = data_;
        item_->propertiesChanged = true;
        return S_OK;
    }

private:
    Live live_;
    std::shared_ptr<Session> session_;
    std::shared_ptr<ItemState> item_;
    std::uint32_t id_;
    bool writable_;
    std::vector<std::uint8_t> data_;
    std::uint64_t position_ = 0;
};

HRESULT SaveItem(Session& session, const std::shared_ptr<ItemState>& item) {
    if (session.Fails(faults::kSave)) return E_FAIL;
    session.Pause();
    // A save that changes nothing costs nothing.
    if (item->stored && !item->columnsChanged && !item->propertiesChanged) return S_OK;
    if (session.held == item) {
        // Saved again before it reached the store: the new state is what
        // the held save writes.
        session.heldAsSaved = {};
    } else {
        if (!session.WriteHeld()) return E_FAIL;
        if (!item->stored) {
            // Normalised now, as the store would, so the contact reads the
            // same as after a save that was written.
            NormaliseForSave(item->record);
            session.held = item;
        } else if (!session.store->Save(item->record,
                                        {item->columnsChanged, item->propertiesChanged})) {
            return E_FAIL;
        }
    }
    item->columnsChanged = false;
    item->propertiesChanged = false;
    return S_OK;
}

class ItemPropertiesImpl final : public ItemProperties {
public:
    ItemPropertiesImpl(std::shared_ptr<Session> session, std::shared_ptr<ItemState> item)
        : session_(std::move(session)), item_(std::move(item)) {}

    HRESULT GetProps(std::span<const std::uint32_t> ids, std::uint32_t /*flags*/,
                     std::span<std::uint8_t> buffer, std::uint32_t& size) override {
        if (ids.empty() || ids.size() > 0xFFFF) return E_INVALIDARG;
        for (const std::uint32_t id : ids) {
            if (session_->Fails(faults::GetProps, id)) return E_FAIL;
        }
        // Records first, then each present text with its terminating zero.
        std::vector<const std::u16string*> texts;
        std::uint64_t needed = ids.size() * sizeof(PropertyValue);
        for (const std::uint32_t id : ids) {
            const std::u16string* text = nullptr;
            if (IsTextProperty(id)) {
                const auto found = item_->record.properties.find(id);
                if (found != item_->record.properties.end())
                    text = std::get_if<std::u16string>(&found->second);
            }
            texts.push_back(text);
            if (text != nullptr) needed += (text->size() + 1) * sizeof(char16_t);
        }
        if (needed > std::numeric_limits<std::uint32_t>::max()) return E_OUTOFMEMORY;
        const auto total = static_cast<std::uint32_t>(needed);
        if (buffer.size() < total) {
            size = total;
            return E_INSUFFICIENT_BUFFER;
        }
        std::memset(buffer.data(), 0, total);
        std::size_t textOffset = ids.size() * sizeof(PropertyValue);
        for (std::size_t i = 0; i < ids.size(); ++i) {
            PropertyValue value;
            value.propId = ids[i];
            if (texts[i] == nullptr) {
                value.flags = kPropNotFound;
            } else {
                const std::size_t bytes = (texts[i]->size() + 1) * sizeof(char16_t);
                std::memcpy(buffer.data() + textOffset, texts[i]->c_str(), bytes);
                // The record points into the caller's own buffer, as the platform's does.
                value.text = reinterpret_cast<const char16_t*>(buffer.data() + textOffset);
                textOffset += bytes;
            }
            std::memcpy(buffer.data() + i * sizeof(PropertyValue), &value, sizeof value);
        }
        size = total;
        return S_OK;
    }

    HRESULT SetProps(std::uint32_t /*flags*/, std::span<const PropertyValue> values) override {
        if (values.empty()) return E_INVALIDARG;
        std::vector<std::pair<std::uint32_t, std::optional<std::u16string>>> changes;
        for (const PropertyValue& value : values) {
            if (!IsTextProperty(value.propId)) return E_INVALIDARG;
            if (session_->Fails(faults::SetProps, value.propId)) return E_FAIL;
            if (value.text == nullptr || (value.flags & kPropDelete) != 0) {
                changes.emplace_back(value.propId, std::nullopt);
                continue;
            }
            std::size_t length = 0;
            while (length <= kMaxPropertyText && value.text[length] != u'\0') ++length;
            if (length > kMaxPropertyText) return E_INVALIDARG;
            changes.emplace_back(value.propId, std::u16string(value.text, length));
        }
        session_->BeforeChange(*item_, Session::Part::Properties);
        for (auto& [id, text] : changes) {
            if (text) {
                item_->record.properties[id] = std::move(*text);
            } else {
                item_->record.properties.erase(id);
            }
        }
        item_->propertiesChanged = true;
        return S_OK;
    }

    HRESULT Save() override { return SaveItem(*session_, item_); }

    HRESULT OpenProperty(std::uint32_t id, std::uint32_t access,
                         std::unique_ptr<Stream>& out) override {
        out.reset();
        if (!IsStreamProperty(id) || (access != kAccessRead && access != kAccessReadWrite))
            return E_INVALIDARG;
        if (session_->Fails(faults::OpenStream, id)) return E_FAIL;
        const bool writable = access == kAccessReadWrite;
        std::vector<std::uint8_t> data;
        const auto found = item_->record.properties.find(id);
        if (found != item_->record.properties.end()) {
            if (const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&found->second))
                data = *bytes;
        } else if (!writable) {
            return STG_E_FILENOTFOUND;
        }
        out = std::make_unique<StreamImpl>(session_, item_, id, writable, std::move(data));
        return S_OK;
    }

private:
    Live live_;
    std::shared_ptr<Session> session_;
    std::shared_ptr<ItemState> item_;
};

class ContactItemImpl final : public ContactItem {
public:
    // `stored`: the record is the store's, as delivered.
    ContactItemImpl(std::shared_ptr<Session> session, ContactRecord&& record, bool stored)
        : session_(std::move(session)),
          item_(std::make_shared<ItemState>(std::move(record), stored)) {}
    // A new contact, empty.
    explicit ContactItemImpl(std::shared_ptr<Session> session)
        : session_(std::move(session)), item_(std::make_shared<ItemState>()) {}

    HRESULT GetDate(std::size_t which, double& date) override {
        if (which < 1 || which > kDateCount) return E_INVALIDARG;
        date = item_->record.dates[which - 1];
        return S_OK;
    }

    HRESULT SetDate(std::size_t which, double date) override {
        if (which < 1 || which > kDateCount) return E_INVALIDARG;
        session_->BeforeChange(*item_, Session::Part::Columns);
        item_->record.dates[which - 1] = date;
        item_->columnsChanged = true;
        return S_OK;
    }

    HRESULT GetText(std::size_t field, SysString& text) override {
        text.Free();
        if (field < 1 || field > kTextCount) return E_INVALIDARG;
        if (const auto& value = item_->record.text(field)) text = SysString(*value);
        return S_OK;
    }

    HRESULT SetText(std::size_t field, std::u16string_view text) override {
        if (field < 1 || field > kTextCount) return E_INVALIDARG;
        if (session_->Fails(faults::SetText, field)) return E_FAIL;
        session_->BeforeChange(*item_, Session::Part::Columns);
        auto& slot = item_->record.text(field);
        if (text.empty()) {
            slot.reset();
        } else if (slot) {
            slot->assign(text);
        } else {
            std::u16string filled = session_->store->SpareText();
            filled.assign(text);
            slot = std::move(filled);
        }
        item_->columnsChanged = true;
        return S_OK;
    }

    HRESULT Save() override { return SaveItem(*session_, item_); }

    HRESULT GetOid(std::int32_t& oid) override {
        // A held save is written first: the store gives the oid.
        if (session_->held == item_ && !session_->WriteHeld()) return E_FAIL;
        oid = static_cast<std::int32_t>(item_->record.oid);
        return S_OK;
    }

    HRESULT QueryInterface(const Guid& iid, std::unique_ptr<ItemProperties>& out) override {
        out.reset();
        if (iid != IID_ItemProperties || session_->Fails(faults::kItemProperties))
            return E_NOINTERFACE;
        out = std::make_unique<ItemPropertiesImpl>(session_, item_);
        return S_OK;
    }

private:
    Live live_;
    std::shared_ptr<Session> session_;
    std::shared_ptr<ItemState> item_;
};

class ItemCollectionImpl final : public ItemCollection {
public:
    explicit ItemCollectionImpl(std::shared_ptr<Session> session) : session_(std::move(session)) {}

    HRESULT Add(std::unique_ptr<ContactItem>& out) override {
        out.reset();
        session_->Refresh();
        if (session_->Fails(faults::kAdd)) return E_FAIL;
        if (!session_->WriteHeld() || !session_->store->CommitIfDue()) return E_FAIL;
        out = std::make_unique<ContactItemImpl>(session_);
        return S_OK;
    }

    HRESULT GetCount(std::int32_t& count) override {
        session_->Refresh();
        const bool written = session_->WriteHeld();
        session_->BeginWalk();
        if (!written || session_->Fails(faults::kCount)) return E_FAIL;
        const auto stored = session_->store->Count();
        if (!stored) return E_FAIL;
        count = static_cast<std::int32_t>(*stored);
        return S_OK;
    }

    HRESULT Item(std::int32_t index, std::unique_ptr<ContactItem>& out) override {
        out.reset();
        session_->Refresh();
        if (index < 1) return E_INVALIDARG;
        if (session_->Fails(faults::kAnyItem) || session_->Fails(faults::Item, index))
            return E_FAIL;
        session_->Pause();
        if (!session_->WriteHeld()) return E_FAIL;
        if (index <= session_->lastItem) session_->BeginWalk();
        session_->lastItem = index;
        if (!session_->store->CommitIfDue()) return E_FAIL;
        auto record = session_->store->LoadAt(static_cast<std::uint32_t>(index));
        if (!record) return E_INVALIDARG;
        out = std::make_unique<ContactItemImpl>(session_, std::move(*record), true);
        return S_OK;
    }

    HRESULT Remove(std::int32_t index) override {
        session_->Refresh();
        if (index < 1) return E_INVALIDARG;
        if (session_->Fails(faults::Remove, index)) return E_FAIL;
        const auto position = static_cast<std::uint32_t>(index);
        if (!session_->WriteHeld() || !session_->store->CommitIfDue(position)) return E_FAIL;
        return session_->store->RemoveAt(position) ? S_OK : E_INVALIDARG;
    }

    HRESULT QueryInterface(const Guid& iid, std::unique_ptr<ItemCollection>& out) override {
        out.reset();
        session_->Refresh();
        if (iid != IID_Items2 || session_->Fails(faults::kItems2)) return E_NOINTERFACE;
        out = std::make_unique<ItemCollectionImpl>(session_);
        return S_OK;
    }

private:
    Live live_;
    std::shared_ptr<Session> session_;
};

class FolderImpl final : public Folder {
public:
    explicit FolderImpl(std::shared_ptr<Session> session) : session_(std::move(session)) {}

    HRESULT GetItems(std::unique_ptr<ItemCollection>& out) override {
        out.reset();
        session_->Refresh();
        if (session_->Fails(faults::kItems)) return E_FAIL;
        out = std::make_unique<ItemCollectionImpl>(session_);
        return S_OK;
    }

private:
    Live live_;
    std::shared_ptr<Session> session_;
};

class ApplicationImpl final : public Application {
public:
    ApplicationImpl(std::filesystem::path storeFile, Faults* faults)
        : storeFile_(std::move(storeFile)), faults_(faults) {}

    HRESULT Logon(std::uintptr_t /*window*/) override {
        if (session_) return S_OK;
        if (faults_ != nullptr && faults_->Consume(faults::kLogon)) return E_FAIL;
        auto store = ContactStore::Open(storeFile_, false);
        if (!store) return E_FAIL;
        store->GroupTransactions(kWritesPerCommit);
        session_ = std::make_shared<Session>();
        session_->store = std::move(store);
        session_->faults = faults_;
        return S_OK;
    }

    // E_FAIL also when the session's last writes could not be committed.
    HRESULT Logoff() override {
        if (!session_) return E_FAIL;
        const bool written = session_->WriteHeld();
        const bool committed = session_->store->Release();
        session_.reset();  // objects handed out keep their share
        return written && committed ? S_OK : E_FAIL;
    }

    HRESULT GetDefaultFolder(std::int32_t kind, std::unique_ptr<Folder>& out) override {
        out.reset();
        if (!session_) return E_FAIL;
        if (kind != kFolderContacts) return E_INVALIDARG;
        session_->Refresh();
        if (session_->Fails(faults::kFolder)) return E_FAIL;
        out = std::make_unique<FolderImpl>(session_);
        return S_OK;
    }

private:
    Live live_;
    std::filesystem::path storeFile_;
    Faults* faults_;
    std::shared_ptr<Session> session_;
};

}  // namespace

HRESULT ClsidFromProgId(std::u16string_view progId, Guid& clsid, Faults* faults) {
    if (faults != nullptr && faults->Consume(faults::kProgId)) return CO_E_CLASSSTRING;
    if (progId != kApplicationProgId) return CO_E_CLASSSTRING;
    clsid = CLSID_Application;
    return S_OK;
}

HRESULT ClsidFromProgId(Handheld& handheld, std::u16string_view progId, Guid& clsid) {
    return ClsidFromProgId(progId, clsid, &handheld.faults());
}

HRESULT CreateApplication(const std::filesystem::path& storeFile, Faults* faults, const Guid& clsid,
                          const Guid& iid, std::unique_ptr<Application>& out) {
    out.reset();
    if (clsid != CLSID_Application) return REGDB_E_CLASSNOTREG;
    if (iid != IID_Application && iid != IID_Application2) return E_NOINTERFACE;
    if (faults != nullptr && faults->Consume(faults::kCreate)) return REGDB_E_CLASSNOTREG;
    std::error_code error;
    if (!std::filesystem::is_regular_file(storeFile, error)) return REGDB_E_CLASSNOTREG;
    out = std::make_unique<ApplicationImpl>(storeFile, faults);
    return S_OK;
}

HRESULT CreateApplication(Handheld& handheld, const Guid& clsid, const Guid& iid,
                          std::unique_ptr<Application>& out) {
    return CreateApplication(ContactStore::FileIn(handheld.root()), &handheld.faults(), clsid, iid,
                             out);
}

std::size_t LiveObjectCount() { return gLiveObjects.load(); }

}  // namespace handheld::pim
