#include "kelvo/agent/restore_job.h"

#include <algorithm>

#include "kelvo/agent/device_file.h"

namespace kelvo::agent {
namespace {

using backupfile::BackupFileReader;
using backupfile::ContactItem;
using backupfile::ItemProperties;

void ApplyStream(ItemProperties& properties, std::uint32_t id,
                 const std::vector<std::uint8_t>& bytes) {
    const std::unique_ptr<backupfile::PropertyStream> stream =
        properties.OpenStream(id, backupfile::kStreamReadWrite);
    if (!stream) return;
    stream->SetSize(bytes.size());
    stream->Write(bytes);
    stream->Commit();
}

// The extended property block, applied value by value as it is read.
// False when the file ends inside it.
bool RestoreExtendedBlock(ItemProperties* properties, BackupFileReader& file,
                          std::vector<std::uint8_t>& streamBytes) {
    for (const std::uint32_t id : backupfile::kExtendedProperties) {
        if (backupfile::IsStreamProperty(id)) {
            if (!backupfile::ReadStreamValue(file, streamBytes)) return false;
            if (properties && !streamBytes.empty()) ApplyStream(*properties, id, streamBytes);
        } else if (!backupfile::ReadTextProperty(properties, id, file)) {
            return false;
        }
    }
    return true;
}

struct TextSlots {
    std::array<std::u16string, backupfile::kTextFieldCount> texts;
    std::size_t read = 0;
};

// One device record into a new contact (or, when `contact` is null, read
// and dropped). A record the file cuts short keeps the fields read so far.
void RestoreDeviceRecord(ContactItem* contact, BackupFileReader& file, TextSlots& slots,
                         std::vector<std::uint8_t>& streamBytes) {
    for (auto& text : slots.texts) text.clear();
    slots.read = 0;

    const std::unique_ptr<ItemProperties> properties = contact ? contact->Properties() : nullptr;
    bool whole = RestoreExtendedBlock(properties.get(), file, streamBytes);
    if (properties) properties->Save();

    double firstDate = backupfile::kNoDate;
    double secondDate = backupfile::kNoDate;
    std::uint32_t itemValue = 0;  // read past, not applied
    bool firstRead = false;
    bool secondRead = false;
    whole = whole && (firstRead = file.ReadDate(firstDate));
    whole = whole && (secondRead = file.ReadDate(secondDate));
    whole = whole && file.ReadU32(itemValue);
    for (auto& slot : slots.texts) {
        if (!whole || file.AtEnd()) break;
        whole = backupfile::ReadTextField(file, slot);
        if (whole) ++slots.read;
    }
    if (!contact) return;

    if (firstRead && firstDate != backupfile::kNoDate) contact->SetFirstDate(firstDate);
    if (secondRead && secondDate != backupfile::kNoDate) contact->SetSecondDate(secondDate);
    for (std::size_t k = 1; k <= backupfile::kStoreTextCount; ++k)
        contact->SetText(k, slots.texts[k - 1]);
    // Field 49 goes through the 25th writer last; a record cut before it
    // keeps field 25 as read.
    if (slots.read == backupfile::kTextFieldCount)
        contact->SetText(backupfile::kRepeatedTextField,
                         slots.texts[backupfile::kTextFieldCount - 1]);
    contact->Save();
}

}  // namespace

void RestoreFromFile(Device& device, StatusKey& key, std::uint32_t& oddCount) {
    oddCount = 0;
    std::optional<handheld::File> file =
        OpenWithRetry(device, base::kRestoreFilePath, OpenMode::ReadExisting);
    if (!file) {
        device.NoteFailure(base::JobResult::FileNotOpened);
        return;
    }
    DeviceFileSource source(*file);
    BackupFileReader reader(source);

    std::uint32_t total = 0;
    reader.ReadU32(total);
    BeginProgress(key, base::kRestoreFlag, total);
    Progress progress(key);

    auto marker = reader.ReadMarker();
    if (backupfile::IsMarker(marker, backupfile::kDeviceMarker)) {
        RestoreDeviceSection(device, reader, progress);
        marker = reader.ReadMarker();
    }
    if (backupfile::IsMarker(marker, backupfile::kSimMarker))
        RestoreSimSection(device, reader, progress, oddCount);
    // A read that failed looks like the end of the file to the reader; the
    // contacts behind it were not restored.
    if (source.failed()) device.NoteFailure(base::JobResult::FileNotRead);
}

void RestoreDeviceSection(Device& device, BackupFileReader& file, Progress& progress) {
    const std::unique_ptr<ContactCollection> contacts =
        device.stores.OpenContacts(StoreUse::Restore);
    const std::optional<std::uint32_t> existing = contacts ? contacts->Count() : std::nullopt;
    if (!existing) {
        device.NoteFailure(base::JobResult::ContactStoreNotOpened);
        return;
    }
    for (std::uint32_t i = *existing; i >= 1; --i) contacts->Remove(i);

    std::uint32_t records = 0;
    file.ReadU32(records);
    TextSlots slots;
    std::vector<std::uint8_t> streamBytes;
    for (std::uint32_t i = 1; i <= records; ++i) {
        if (file.AtEnd()) {
            device.NoteFailure(base::JobResult::FileNotRead);
            break;
        }
        const std::unique_ptr<ContactItem> contact = contacts->Add();
        RestoreDeviceRecord(contact.get(), file, slots, streamBytes);
        if (!contact) {
            device.NoteFailure(base::JobResult::ContactsNotAdded);
            continue;
        }
        progress.Advance();
    }
    // The store writes its last contacts as the session ends.
    if (!contacts->Close()) device.NoteFailure(base::JobResult::ContactsNotAdded);
}

void RestoreSimSection(Device& device, BackupFileReader& file, Progress& progress,
                       std::uint32_t& oddCount) {
    const std::unique_ptr<SimPhonebook> sim = device.stores.InitialiseSim();
    const std::optional<SimCapabilities> capabilities = sim ? sim->Capabilities() : std::nullopt;
    const std::optional<PhonebookStatus> status = capabilities ? sim->Status() : std::nullopt;
    if (!status) {
        device.NoteFailure(base::JobResult::SimNotOpened);
        return;
    }
    for (std::uint32_t place = 1; place <= status->places; ++place) sim->DeleteEntry(place);

    std::uint32_t records = 0;
    file.ReadU32(records);
    if (records > status->places) {
        oddCount = records - status->places;
        records = status->places;
    }

    const backupfile::SimLimits limits{capabilities->longestText, capabilities->longestAddress};
    backupfile::SimEntryRecord record;
    PhonebookEntry entry;
    for (std::uint32_t i = 0; i < records; ++i) {
        if (backupfile::ReadSimEntryRecord(file, limits, record) !=
            backupfile::SimRecordRead::Complete) {
            device.NoteFailure(base::JobResult::FileNotRead);
            break;
        }
        entry = PhonebookEntry{};
        entry.addressType = record.addressType;
        entry.numberingPlan = record.numberingPlan;
        std::copy_n(record.name.begin(), std::min(record.name.size(), entry.text.size() - 1),
                    entry.text.begin());
        std::copy_n(record.number.begin(), std::min(record.number.size(), entry.address.size() - 1),
                    entry.address.begin());
        sim->WriteEntry(entry);
        progress.Advance();
    }
}

}  // namespace kelvo::agent
