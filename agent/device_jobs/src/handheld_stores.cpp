#include "kelvo/agent/handheld_stores.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "handheld/core/handheld.h"
#include "handheld/pim/outlook.h"
#include "handheld/sim/sim_manager.h"

namespace kelvo::agent {
namespace {

namespace pim = handheld::pim;
namespace sim = handheld::sim;

class StoreStream final : public backupfile::PropertyStream {
public:
    explicit StoreStream(std::unique_ptr<pim::Stream> stream) : stream_(std::move(stream)) {}

    std::optional<std::uint64_t> Seek(std::int64_t offset, backupfile::SeekOrigin origin) override {
        std::uint64_t position = 0;
        if (pim::Failed(stream_->Seek(offset, static_cast<std::uint32_t>(origin), &position)))
            return std::nullopt;
        return position;
    }
    std::size_t Read(std::span<std::uint8_t> into) override {
        constexpr std::size_t kMaxChunk = std::numeric_limits<std::uint32_t>::max();
        std::uint32_t read = 0;
        if (pim::Failed(stream_->Read(into.first(std::min(into.size(), kMaxChunk)), &read)))
            return 0;
        return read;
    }
    bool SetSize(std::uint64_t size) override { return pim::Succeeded(stream_->SetSize(size)); }
    bool Write(std::span<const std::uint8_t> bytes) override {
        std::uint32_t written = 0;
        return pim::Succeeded(stream_->Write(bytes, &written)) && written == bytes.size();
    }
    bool Commit() override { return pim::Succeeded(stream_->Commit(0)); }

private:
    std::unique_ptr<pim::Stream> stream_;
};

class StoreItemProperties final : public backupfile::ItemProperties {
public:
    explicit StoreItemProperties(std::unique_ptr<pim::ItemProperties> properties)
        : properties_(std::move(properties)) {}

    // Two calls: the first learns the size, the second fills a zero-filled
    // buffer of that size and 16 bytes more.
    std::optional<std::u16string> GetText(std::uint32_t id) override {
        const std::uint32_t ids[] = {id};
        std::uint32_t size = 0;
        if (properties_->GetProps(ids, 0, {}, size) != pim::E_INSUFFICIENT_BUFFER)
            return std::nullopt;
        buffer_.assign(std::size_t{size} + 16, 0);
        if (properties_->GetProps(ids, 0, buffer_, size) != pim::S_OK) return std::nullopt;
        const pim::PropertyValue value = pim::PropertyValueAt(buffer_, 0);
        if (!value.text) return std::nullopt;
        return TextInBuffer(value.text);
    }

    void SetText(std::uint32_t id, std::u16string_view text) override {
        const std::u16string terminated(text);
        const pim::PropertyValue value{id, 0, 0, terminated.c_str()};
        properties_->SetProps(0, std::span(&value, 1));
    }

    std::unique_ptr<backupfile::PropertyStream> OpenStream(std::uint32_t id,
                                                           std::uint32_t access) override {
        std::unique_ptr<pim::Stream> stream;
        if (properties_->OpenProperty(id, access, stream) != pim::S_OK || !stream) return nullptr;
        return std::make_unique<StoreStream>(std::move(stream));
    }

    void Save() override { properties_->Save(); }

private:
    // The answer's text lies behind its record in the buffer: it is read
    // there, never past the buffer's end.
    std::u16string TextInBuffer(const char16_t* text) const {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(text);
        const std::uint8_t* begin = buffer_.data();
        const std::uint8_t* end = begin + buffer_.size();
        std::u16string result;
        if (bytes < begin || bytes >= end) return std::u16string(text);
        for (const std::uint8_t* at = bytes; at + 1 < end; at += 2) {
            char16_t unit = 0;
            std::memcpy(&unit, at, sizeof unit);
            if (unit == 0) break;
            result.push_back(unit);
        }
        return result;
    }

    std::unique_ptr<pim::ItemProperties> properties_;
    std::vector<std::uint8_t> buffer_;
};

class StoreContact final : public backupfile::ContactItem {
public:
    explicit StoreContact(std::unique_ptr<pim::ContactItem> item) : item_(std::move(item)) {}

    double FirstDate() override { return Date(1); }
    double SecondDate() override { return Date(2); }
    std::optional<std::u16string> Text(std::size_t index) override {
        pim::SysString text;
        if (pim::Failed(item_->GetText(index, text)) || text.IsNull()) return std::nullopt;
        return std::u16string(text.view());
    }
    std::uint32_t ItemValue() override {
        std::int32_t oid = 0;
        if (pim::Failed(item_->GetOid(oid))) return 0;
        return static_cast<std::uint32_t>(oid);
    }
    std::unique_ptr<backupfile::ItemProperties> Properties() override {
        std::unique_ptr<pim::ItemProperties> properties;
        if (pim::Failed(item_->QueryInterface(pim::IID_ItemProperties, properties)) || !properties)
            return nullptr;
        return std::make_unique<StoreItemProperties>(std::move(properties));
    }
    void SetFirstDate(double date) override { item_->SetDate(1, date); }
    void SetSecondDate(double date) override { item_->SetDate(2, date); }
    void SetText(std::size_t index, std::u16string_view text) override {
        item_->SetText(index, text);
    }
    void Save() override { item_->Save(); }

private:
    // A date that cannot be read is stored as no date.
    double Date(std::size_t which) {
        double date = pim::kNoDate;
        if (pim::Failed(item_->GetDate(which, date))) return pim::kNoDate;
        return date;
    }
    std::unique_ptr<pim::ContactItem> item_;
};

class StoreCollection final : public ContactCollection {
public:
    StoreCollection(std::unique_ptr<pim::Application> application,
                    std::unique_ptr<pim::Folder> folder, std::unique_ptr<pim::ItemCollection> items)
        : application_(std::move(application)),
          folder_(std::move(folder)),
          items_(std::move(items)) {}

    ~StoreCollection() override { Close(); }

    std::optional<std::uint32_t> Count() override {
        std::int32_t count = 0;
        if (pim::Failed(items_->GetCount(count)) || count < 0) return std::nullopt;
        return static_cast<std::uint32_t>(count);
    }
    std::unique_ptr<backupfile::ContactItem> Item(std::uint32_t index) override {
        std::unique_ptr<pim::ContactItem> item;
        if (index > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
            return nullptr;
        if (pim::Failed(items_->Item(static_cast<std::int32_t>(index), item)) || !item)
            return nullptr;
        return std::make_unique<StoreContact>(std::move(item));
    }
    std::unique_ptr<backupfile::ContactItem> Add() override {
        std::unique_ptr<pim::ContactItem> item;
        if (pim::Failed(items_->Add(item)) || !item) return nullptr;
        return std::make_unique<StoreContact>(std::move(item));
    }
    void Remove(std::uint32_t index) override {
        if (index <= static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
            items_->Remove(static_cast<std::int32_t>(index));
    }
    bool Close() override {
        if (!application_) return true;
        items_.reset();
        folder_.reset();
        const bool loggedOff = pim::Succeeded(application_->Logoff());
        application_.reset();
        return loggedOff;
    }

private:
    std::unique_ptr<pim::Application> application_;
    std::unique_ptr<pim::Folder> folder_;
    std::unique_ptr<pim::ItemCollection> items_;
};

class SimManagerPhonebook final : public SimPhonebook {
public:
    explicit SimManagerPhonebook(std::unique_ptr<sim::Sim> session) : sim_(std::move(session)) {}
    ~SimManagerPhonebook() override { sim_->Deinitialize(); }

    std::optional<SimCapabilities> Capabilities() override {
        sim::SimCaps caps{};
        if (sim::Failed(sim_->GetDevCaps(sim::kCapsAll, caps))) return std::nullopt;
        return SimCapabilities{caps.maxAddressLength, caps.maxTextLength};
    }
    std::optional<PhonebookStatus> Status() override {
        PhonebookStatus status;
        if (sim::Failed(sim_->GetPhonebookStatus(sim::kStorageSim, &status.used, &status.places)))
            return std::nullopt;
        return status;
    }
    bool ReadEntry(std::uint32_t index, PhonebookEntry& entry) override {
        sim::SimPhonebookEntry platform = ToPlatform(entry);
        if (sim_->ReadPhonebookEntry(sim::kStorageSim, index, platform) != sim::S_OK) return false;
        entry.size = platform.size;
        entry.parameterMask = platform.params;
        entry.address = platform.address;
        entry.addressType = platform.addressType;
        entry.numberingPlan = platform.numberingPlan;
        entry.text = platform.text;
        return true;
    }
    void WriteEntry(const PhonebookEntry& entry) override {
        sim_->WritePhonebookEntry(sim::kStorageSim, sim::kFirstFreePlace, ToPlatform(entry));
    }
    void DeleteEntry(std::uint32_t index) override {
        sim_->DeletePhonebookEntry(sim::kStorageSim, index);
    }

private:
    static sim::SimPhonebookEntry ToPlatform(const PhonebookEntry& entry) {
        sim::SimPhonebookEntry platform{};
        platform.size = entry.size;
        platform.params = entry.parameterMask;
        platform.address = entry.address;
        platform.addressType = entry.addressType;
        platform.numberingPlan = entry.numberingPlan;
        platform.text = entry.text;
        return platform;
    }
    std::unique_ptr<sim::Sim> sim_;
};

}  // namespace

std::unique_ptr<ContactCollection> HandheldStores::OpenContacts(StoreUse use) {
    pim::Guid clsid = pim::CLSID_Application;
    if (use == StoreUse::Restore &&
        pim::Failed(pim::ClsidFromProgId(handheld_, pim::kApplicationProgId, clsid)))
        return nullptr;
    const pim::Guid& iid = use == StoreUse::Backup ? pim::IID_Application2 : pim::IID_Application;
    std::unique_ptr<pim::Application> application;
    if (pim::Failed(pim::CreateApplication(handheld_, clsid, iid, application)) || !application)
        return nullptr;
    if (pim::Failed(application->Logon(0))) return nullptr;

    std::unique_ptr<pim::Folder> folder;
    std::unique_ptr<pim::ItemCollection> items;
    const bool opened =
        pim::Succeeded(application->GetDefaultFolder(pim::kFolderContacts, folder)) && folder &&
        pim::Succeeded(folder->GetItems(items)) && items;
    if (opened && use == StoreUse::Restore) {
        std::unique_ptr<pim::ItemCollection> restoreItems;
        if (pim::Succeeded(items->QueryInterface(pim::IID_Items2, restoreItems)) && restoreItems)
            items = std::move(restoreItems);
        else
            items.reset();
    }
    if (!opened || !items) {
        items.reset();
        folder.reset();
        application->Logoff();
        return nullptr;
    }
    return std::make_unique<StoreCollection>(std::move(application), std::move(folder),
                                             std::move(items));
}

std::unique_ptr<SimPhonebook> HandheldStores::InitialiseSim() {
    std::unique_ptr<sim::Sim> session;
    if (sim::Failed(sim::SimInitialize(handheld_, 0, nullptr, 0, session)) || !session)
        return nullptr;
    return std::make_unique<SimManagerPhonebook>(std::move(session));
}

}  // namespace kelvo::agent
