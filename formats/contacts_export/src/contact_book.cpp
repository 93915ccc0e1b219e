#include "kelvo/contacts_export/contact_book.h"

#include <algorithm>
#include <memory>

#include "card_mapping.h"
#include "kelvo/backupfile/check.h"
#include "kelvo/backupfile/writer.h"
#include "kelvo/contacts_export/backup_stream.h"
#include "utf.h"

namespace kelvo::contacts_export {
namespace bf = backupfile;
namespace {

// The longest extended text the contact store keeps, in code units.
constexpr std::size_t kMaxExtendedTextUnits = bf::kMaxExtendedTextBytes / 2 - 1;

// A stream property over bytes held by the caller.
class ByteStream final : public bf::PropertyStream {
public:
    explicit ByteStream(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::optional<std::uint64_t> Seek(std::int64_t offset, bf::SeekOrigin origin) override {
        const std::int64_t base =
            origin == bf::SeekOrigin::End       ? static_cast<std::int64_t>(bytes_.size())
            : origin == bf::SeekOrigin::Current ? static_cast<std::int64_t>(at_)
                                                : 0;
        if (base + offset < 0) return std::nullopt;
        at_ = static_cast<std::size_t>(base + offset);
        return at_;
    }
    std::size_t Read(std::span<std::uint8_t> into) override {
        if (at_ >= bytes_.size()) return 0;
        const std::size_t count = std::min(into.size(), bytes_.size() - at_);
        std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(at_), count, into.begin());
        at_ += count;
        return count;
    }
    bool SetSize(std::uint64_t) override { return false; }
    bool Write(std::span<const std::uint8_t>) override { return false; }
    bool Commit() override { return false; }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

class RecordProperties final : public bf::ItemProperties {
public:
    explicit RecordProperties(const bf::DeviceContactRecord& record) : record_(record) {}
    std::optional<std::u16string> GetText(std::uint32_t id) override {
        const bf::ExtendedValue* value = Find(id);
        if (!value || !value->present) return std::nullopt;
        return value->text;
    }
    std::unique_ptr<bf::PropertyStream> OpenStream(std::uint32_t id, std::uint32_t) override {
        const bf::ExtendedValue* value = Find(id);
        if (!value || value->bytes.empty()) return nullptr;
        return std::make_unique<ByteStream>(value->bytes);
    }
    void SetText(std::uint32_t, std::u16string_view) override {}
    void Save() override {}

private:
    const bf::ExtendedValue* Find(std::uint32_t id) const {
        const auto at =
            std::find(bf::kExtendedProperties.begin(), bf::kExtendedProperties.end(), id);
        if (at == bf::kExtendedProperties.end()) return nullptr;
        return &record_.extended[static_cast<std::size_t>(at - bf::kExtendedProperties.begin())];
    }
    const bf::DeviceContactRecord& record_;
};

// A record read back through the readers of a contact item, so the
// backup file's own writer lays it out.
class RecordContact final : public bf::ContactItem {
public:
    explicit RecordContact(const bf::DeviceContactRecord& record) : record_(record) {}
    double FirstDate() override { return record_.firstDate; }
    double SecondDate() override { return record_.secondDate; }
    std::optional<std::u16string> Text(std::size_t index) override {
        const std::u16string& text = record_.texts[index - 1];
        if (text.empty()) return std::nullopt;
        return text;
    }
    std::uint32_t ItemValue() override { return record_.itemValue; }
    std::unique_ptr<bf::ItemProperties> Properties() override {
        return std::make_unique<RecordProperties>(record_);
    }
    void SetFirstDate(double) override {}
    void SetSecondDate(double) override {}
    void SetText(std::size_t, std::u16string_view) override {}
    void Save() override {}

private:
    const bf::DeviceContactRecord& record_;
};

bool Cut(std::u16string& text, std::size_t units) {
    if (text.size() <= units) return false;
    text.resize(units);
    return true;
}

}  // namespace

std::optional<ContactBook> ReadBackupBook(std::span<const std::uint8_t> file) {
    bf::MemorySource checked(file);
    const bf::FileCheck check = bf::CheckBackupFile(checked);
    ContactBook book;
    if (check.problem == bf::FileProblem::Empty) return book;
    if (!check.whole()) return std::nullopt;

    bf::MemorySource source(file);
    BackupBookReader reader(source);
    book.device.reserve(check.deviceCount);
    book.sim.reserve(check.simCount);
    for (auto found = reader.Next(); found != BackupBookReader::Found::End; found = reader.Next()) {
        if (found == BackupBookReader::Found::Device)
            book.device.push_back(reader.device());
        else
            book.sim.push_back(reader.sim());
    }
    book.hasDeviceSection = reader.hasDeviceSection();
    book.hasSimSection = reader.hasSimSection();
    return book;
}

bool BackupBookReader::Begin() {
    begun_ = true;
    if (file_.AtEnd()) return false;
    std::uint32_t total = 0;
    file_.ReadU32(total);
    const std::array<char16_t, 4> marker = file_.ReadMarker();
    if (bf::IsMarker(marker, bf::kDeviceMarker)) {
        hasDevice_ = true;
        file_.ReadU32(deviceLeft_);
    } else if (bf::IsMarker(marker, bf::kSimMarker)) {
        hasSim_ = true;
        simMarkerRead_ = true;
        file_.ReadU32(simLeft_);
    }
    return true;
}

BackupBookReader::Found BackupBookReader::Next() {
    if (!begun_ && !Begin()) return Found::End;
    if (deviceLeft_ != 0) {
        --deviceLeft_;
        bf::ReadDeviceContactRecord(file_, device_);
        return Found::Device;
    }
    if (!simMarkerRead_) {
        simMarkerRead_ = true;
        if (hasDevice_ && !file_.AtEnd() && bf::IsMarker(file_.ReadMarker(), bf::kSimMarker)) {
            hasSim_ = true;
            file_.ReadU32(simLeft_);
        }
    }
    if (simLeft_ != 0) {
        --simLeft_;
        bf::ReadSimEntryRecord(file_, bf::SimLimits{}, sim_);
        return Found::Sim;
    }
    return Found::End;
}

bool MemoryAside::Write(std::span<const std::uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return true;
}

bool MemoryAside::ReadBack(bf::ByteSink& into) { return into.Write(bytes_); }

namespace {

// Bytes handed to a writer's own buffer, so that it counts them.
class WriterSink final : public bf::ByteSink {
public:
    explicit WriterSink(bf::BackupFileWriter& file) : file_(file) {}
    bool Write(std::span<const std::uint8_t> bytes) override {
        file_.WriteBytes(bytes);
        return true;
    }
    bool Overwrite(std::uint64_t, std::span<const std::uint8_t>) override { return false; }

private:
    bf::BackupFileWriter& file_;
};

}  // namespace

BackupBookWriter::BackupBookWriter(bf::ByteSink& out, AsideBytes& simEntries)
    : aside_(simEntries), asideSink_(simEntries), file_(out), simFile_(asideSink_) {
    // Corrected by Finish, once the records are counted.
    file_.WriteLeadingTotal(0);
}

void BackupBookWriter::Add(const bf::DeviceContactRecord& record) {
    if (deviceCount_ == 0) file_.BeginSection(bf::Section::Device, 0);
    bf::WriteDeviceContactRecord(record, file_);
    ++deviceCount_;
}

void BackupBookWriter::Add(const bf::SimEntryRecord& entry) {
    bf::WriteSimEntryRecord(
        bf::SimEntryFields{entry.addressType, entry.numberingPlan, entry.name, entry.number},
        simFile_);
    ++simCount_;
}

bool BackupBookWriter::Finish() {
    if (finished_) return false;
    finished_ = true;
    bool ok = simFile_.Finish();
    if (simCount_ != 0) {
        file_.BeginSection(bf::Section::Sim, static_cast<std::uint32_t>(simCount_));
        WriterSink into(file_);
        ok = aside_.ReadBack(into) && ok;
        for (std::size_t i = 0; i < simCount_; ++i) file_.RecordWritten();
    }
    return file_.Finish() && ok;
}

std::vector<std::uint8_t> WriteBackupBook(const ContactBook& book) {
    bf::MemorySink sink;
    {
        bf::BackupFileWriter writer(sink);
        const std::size_t device = book.hasDeviceSection ? book.device.size() : 0;
        const std::size_t sim = book.hasSimSection ? book.sim.size() : 0;
        if (!book.hasDeviceSection && !book.hasSimSection) return {};
        writer.WriteLeadingTotal(static_cast<std::uint32_t>(device + sim));
        if (book.hasDeviceSection) {
            writer.BeginSection(bf::Section::Device, static_cast<std::uint32_t>(device));
            for (const auto& record : book.device) {
                RecordContact contact(record);
                bf::WriteDeviceContactRecord(contact, writer);
            }
        }
        if (book.hasSimSection) {
            writer.BeginSection(bf::Section::Sim, static_cast<std::uint32_t>(sim));
            for (const auto& entry : book.sim) {
                bf::WriteSimEntryRecord(bf::SimEntryFields{entry.addressType, entry.numberingPlan,
                                                           entry.name, entry.number},
                                        writer);
            }
        }
        writer.Finish();
    }
    return sink.bytes();
}

std::size_t FitToBackup(bf::DeviceContactRecord& record) {
    std::size_t cut = 0;
    for (std::size_t k = 0; k < bf::kTextFieldCount; ++k) {
        std::u16string& text = record.texts[k];
        // Most texts hold no space at either end and fit: nothing to do.
        if (text.empty() ||
            (text.size() <= bf::kMaxTextFieldUnits && !bf::IsPlatformSpace(text.front()) &&
             !bf::IsPlatformSpace(text.back())))
            continue;
        const std::u16string_view prepared = bf::PrepareTextField(text);
        if (prepared.size() == text.size()) continue;
        // Trimming is not cutting: only a text still too long counts.
        std::size_t first = 0;
        while (first < text.size() && bf::IsPlatformSpace(text[first])) ++first;
        std::size_t last = text.size();
        while (last > first && bf::IsPlatformSpace(text[last - 1])) --last;
        if (last - first > prepared.size() && k + 1 != bf::kTextFieldCount) ++cut;
        const std::size_t kept = prepared.size();
        text.erase(0, static_cast<std::size_t>(prepared.data() - text.data()));
        text.resize(kept);
    }
    for (std::size_t i = 0; i < bf::kExtendedPropertyCount; ++i) {
        bf::ExtendedValue& value = record.extended[i];
        if (bf::IsStreamProperty(bf::kExtendedProperties[i])) {
            if (value.bytes.size() > bf::kMaxStreamBytes) {
                value.bytes.clear();
                value.present = false;
                ++cut;
            }
        } else if (Cut(value.text, kMaxExtendedTextUnits)) {
            ++cut;
        }
    }
    return cut;
}

std::size_t FitToBackup(bf::SimEntryRecord& entry) {
    std::size_t cut = 0;
    if (Cut(entry.name, bf::kMaxSimTextUnits)) ++cut;
    if (Cut(entry.number, bf::kMaxSimTextUnits)) ++cut;
    return cut;
}

std::size_t FitToBackup(ContactBook& book, ImportReport* report) {
    std::size_t total = 0;
    const auto note = [&](std::string name, std::size_t cut) {
        total += cut;
        if (report && cut != 0) {
            report->cutTexts += cut;
            report->NoteCut(std::move(name), cut);
        }
    };
    for (auto& record : book.device) {
        std::string name = report ? ReportName(record) : std::string();
        note(std::move(name), FitToBackup(record));
    }
    for (auto& entry : book.sim) {
        std::string name = report ? ReportName(entry) : std::string();
        note(std::move(name), FitToBackup(entry));
    }
    return total;
}

namespace {

constexpr std::size_t kReportNameUnits = 40;

std::string Shortened(std::u16string name) {
    if (name.size() > kReportNameUnits) {
        std::size_t keep = kReportNameUnits;
        if (name[keep - 1] >= 0xD800 && name[keep - 1] <= 0xDBFF) --keep;
        name.resize(keep);
        name += u"...";
    }
    return detail::Utf16ToUtf8(name);
}

}  // namespace

std::string ReportName(const bf::DeviceContactRecord& record) {
    const std::u16string& fileAs = record.texts[24];
    return Shortened(fileAs.empty() ? detail::DisplayName(record) : fileAs);
}

std::string ReportName(const bf::SimEntryRecord& entry) {
    return Shortened(entry.name.empty() ? entry.number : entry.name);
}

namespace {

constexpr std::size_t kShownBytes = 60;
// Names a report lists; one more entry counts the others.
constexpr std::size_t kNamesListed = 40;

// The file's own words in a message: a name or value cut to kShownBytes,
// never inside a character.
std::string Shown(std::string_view text) {
    if (text.size() <= kShownBytes) return std::string(text);
    return std::string(text.substr(0, detail::Utf8Boundary(text, kShownBytes))) + "...";
}

}  // namespace

std::size_t TextsAtTheLimit(const bf::DeviceContactRecord& record) {
    std::size_t full = 0;
    // The last field repeats the 25th.
    for (std::size_t k = 0; k + 1 < bf::kTextFieldCount; ++k)
        full += record.texts[k].size() == bf::kMaxTextFieldUnits ? 1u : 0u;
    return full;
}

std::size_t TextsAtTheLimit(const bf::SimEntryRecord& entry) {
    return (entry.name.size() == bf::kMaxSimTextUnits ? 1u : 0u) +
           (entry.number.size() == bf::kMaxSimTextUnits ? 1u : 0u);
}

std::string ErrorText(const ImportError& error) {
    std::string reason;
    switch (error.problem) {
        case ImportProblem::None:
        case ImportProblem::NoContacts:
            return "it holds no contacts";
        case ImportProblem::NotText:
            reason = error.detail.empty()
                         ? "the text is not UTF-8, nor in the character set it names"
                         : "the text is neither UTF-8 nor " + error.detail;
            break;
        case ImportProblem::NotInCharset:
            reason = "the text is not in the character set " + Shown(error.detail);
            break;
        case ImportProblem::UnknownCharset:
            reason = "the character set " + Shown(error.detail) + " is not known";
            break;
        case ImportProblem::BeginWithoutEnd:
            reason = "BEGIN:VCARD without END:VCARD";
            break;
        case ImportProblem::EndWithoutBegin:
            reason = "END:VCARD without BEGIN:VCARD";
            break;
        case ImportProblem::OutsideCard:
            reason = "a line outside BEGIN:VCARD and END:VCARD";
            break;
        case ImportProblem::NotAContentLine:
            reason = "not a vCard line (it has no colon)";
            break;
        case ImportProblem::UnknownVersion:
            reason = "vCard version " + Shown(error.detail) + " is not known";
            break;
        case ImportProblem::UnclosedQuote:
            reason = "a quoted field without its closing quote";
            break;
        case ImportProblem::NoKnownColumn:
            reason = "the header names no column of contacts";
            break;
        case ImportProblem::TooManyFields:
            reason = "more fields than the header names";
            break;
        case ImportProblem::FileTooLarge:
            reason = "the file is larger than " + error.detail + ", more than any address book";
            break;
        case ImportProblem::TooManyContacts:
            reason = "more than " + error.detail + " contacts, more than any address book";
            break;
        case ImportProblem::ContactTooLarge:
            reason = "a contact larger than " + error.detail + ", more than any address book";
            break;
        case ImportProblem::SoftBreakAtEnd:
            reason = "a quoted-printable soft line break runs into END:VCARD";
            break;
    }
    return error.line == 0 ? reason : "line " + std::to_string(error.line) + ": " + reason;
}

std::string_view ProblemName(ImportProblem problem) {
    switch (problem) {
        case ImportProblem::None:
            return "none";
        case ImportProblem::NoContacts:
            return "no contacts";
        case ImportProblem::NotText:
            return "not text";
        case ImportProblem::NotInCharset:
            return "not in charset";
        case ImportProblem::UnknownCharset:
            return "unknown charset";
        case ImportProblem::BeginWithoutEnd:
            return "BEGIN:VCARD without END:VCARD";
        case ImportProblem::EndWithoutBegin:
            return "END:VCARD without BEGIN:VCARD";
        case ImportProblem::OutsideCard:
            return "outside a card";
        case ImportProblem::NotAContentLine:
            return "not a content line";
        case ImportProblem::UnknownVersion:
            return "unknown version";
        case ImportProblem::UnclosedQuote:
            return "unclosed quote";
        case ImportProblem::NoKnownColumn:
            return "no known column";
        case ImportProblem::TooManyFields:
            return "too many fields";
        case ImportProblem::FileTooLarge:
            return "file too large";
        case ImportProblem::TooManyContacts:
            return "too many contacts";
        case ImportProblem::ContactTooLarge:
            return "contact too large";
        case ImportProblem::SoftBreakAtEnd:
            return "soft line break into END:VCARD";
    }
    return "unknown";
}

void ImportReport::LeaveOut(std::string_view name) {
    // A file's own words, of any length and any number: the list names a
    // few dozen, each shortened, and counts the others as one ("...").
    const std::string shown = Shown(name);
    for (auto& [seen, count] : leftOut) {
        if (seen == shown) {
            ++count;
            return;
        }
    }
    if (leftOut.size() < kNamesListed) {
        leftOut.emplace_back(shown, 1);
        return;
    }
    if (leftOut.size() == kNamesListed) leftOut.emplace_back("...", 0);
    ++leftOut.back().second;
}

std::size_t ImportReport::LeftOutTotal() const {
    std::size_t total = 0;
    for (const auto& entry : leftOut) total += entry.second;
    return total;
}

void ImportReport::NoteCut(std::string name, std::size_t count) {
    // As many names as LeaveOut lists; the texts of the others count as one.
    if (cutContacts.size() < kNamesListed) {
        cutContacts.emplace_back(std::move(name), count);
        return;
    }
    if (cutContacts.size() == kNamesListed) cutContacts.emplace_back("...", 0);
    cutContacts.back().second += count;
}

std::string ImportReport::CutList() const {
    std::string list;
    for (const auto& [name, count] : cutContacts) {
        if (!list.empty()) list += ", ";
        list += name + " (" + std::to_string(count) + ")";
    }
    return list;
}

std::string ImportReport::LeftOutList() const {
    std::string list;
    for (const auto& [name, count] : leftOut) {
        if (!list.empty()) list += ", ";
        list += name + " (" + std::to_string(count) + ")";
    }
    return list;
}

}  // namespace kelvo::contacts_export
