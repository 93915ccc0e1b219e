/*
 * Reads the head of a backup file, and walks a whole one to find the first thing wrong with it.
 * The head reader takes the leading total, the device marker and the device count, and works out
 * the SIM count. The walk keeps its findings in one result: a section check reads a count and runs
 * a record check that many times, and a failing step stores the problem and its offset and returns
 * false up to Run. Steps must follow the order of the bytes, since the reader moves forward only.
 */
#include "kelvo/backupfile/check.h"

#include "kelvo/backupfile/format.h"
#include "kelvo/backupfile/little_endian.h"
#include "kelvo/backupfile/reader.h"

namespace kelvo::backupfile {

BackupHead ReadBackupHead(ByteSource& source) {
    BackupFileReader file(source);
    BackupHead head;
    if (!file.ReadU32(head.total)) return head;
    head.readable = true;
    if (IsMarker(file.ReadMarker(), kDeviceMarker) && file.ReadU32(head.deviceCount))
        head.hasDeviceSection = true;
    // The SIM count is derived, not read: a total of 12 with 10 device records gives 2. The
    // comparison keeps the unsigned subtraction from wrapping, so a total of 3 with 5 device
    // records gives 0.
    head.simCount = head.total >= head.deviceCount ? head.total - head.deviceCount : 0;
    return head;
}

namespace {

// A strict walk: every length is checked against the writers' limits.
class Checker {
public:
    explicit Checker(ByteSource& source) : file_(source) {}

    FileCheck Run() {
        if (file_.AtEnd()) return Fail(FileProblem::Empty);
        if (!file_.ReadU32(result_.total)) return Fail(FileProblem::CutShort);
        if (file_.AtEnd()) return Fail(FileProblem::NoSection);

        // ReadMarker doesn't report a short read, so the distance moved tells whether the whole
        // marker was there. The start is kept so that a problem is reported at the marker and not
        // where reading stopped.
        std::uint64_t markerAt = file_.position();
        auto marker = file_.ReadMarker();
        if (file_.position() - markerAt < kMarkerBytes)
            return Fail(FileProblem::CutShort, markerAt);
        if (IsMarker(marker, kDeviceMarker)) {
            result_.hasDeviceSection = true;
            if (!CheckSection(result_.deviceCount, &Checker::CheckDeviceRecord)) return result_;
            if (file_.AtEnd()) return Finish();
            markerAt = file_.position();
            marker = file_.ReadMarker();
            if (file_.position() - markerAt < kMarkerBytes)
                return Fail(FileProblem::CutShort, markerAt);
        }
        if (IsMarker(marker, kSimMarker)) {
            result_.hasSimSection = true;
            if (!CheckSection(result_.simCount, &Checker::CheckSimRecord)) return result_;
            if (!file_.AtEnd()) return Fail(FileProblem::TrailingBytes);
            return Finish();
        }
        // An unknown marker after a device section counts as trailing bytes, and as no section
        // when it comes first.
        return Fail(result_.hasDeviceSection ? FileProblem::TrailingBytes : FileProblem::NoSection,
                    markerAt);
    }

private:
    using RecordCheck = bool (Checker::*)();

    // count refers to a field of result_, so the count read from the file stays in the result even
    // when a later record fails.
    bool CheckSection(std::uint32_t& count, RecordCheck check) {
        if (!file_.ReadU32(count)) return Stop(FileProblem::CutShort);
        for (std::uint32_t i = 0; i < count; ++i)
            if (!(this->*check)()) return false;
        return true;
    }

    bool CheckDeviceRecord() {
        // Most records lie whole in the buffer and hold nothing wrong.
        if (const std::size_t used = WholeSoundRecord(file_.Buffered()); used != 0) {
            file_.Consume(used);
            return true;
        }
        for (const std::uint32_t id : kExtendedProperties)
            if (!(IsStreamProperty(id) ? CheckStreamValue() : CheckTextValue())) return false;
        // Two dates and the item value.
        if (!file_.Skip(20)) return Stop(FileProblem::CutShort);
        for (std::size_t k = 0; k < kTextFieldCount; ++k)
            if (!CheckLengthAndSkip(kMaxTextFieldBytes, FileProblem::TextTooLong)) return false;
        return true;
    }

    // The bytes of a device record at the start of `bytes` when they hold it
    // whole and every check passes; 0 otherwise, for the walk above to find
    // the fault and where it is.
    static std::size_t WholeSoundRecord(std::span<const std::uint8_t> bytes) {
        const std::uint8_t* at = bytes.data();
        const std::uint8_t* const end = at + bytes.size();
        // Reads a length and steps over its value, leaving at just past it. The remaining bytes
        // are compared with the length before at moves, so the pointer never leaves the buffer.
        const auto value = [&at, end](std::uint32_t& length) {
            if (end - at < 4) return false;
            length = LoadU32(at);
            at += 4;
            if (static_cast<std::size_t>(end - at) < length) return false;
            at += length;
            return true;
        };
        for (const std::uint32_t id : kExtendedProperties) {
            std::uint32_t length = 0;
            if (!value(length)) return 0;
            if (IsStreamProperty(id) || length == 0) continue;
            // Only an even, nonzero length gets to the two byte tests, so it is at least 2 and
            // at[-2] still lies inside the value. A length of 6 is two units and the zero unit
            // that ends them.
            if (length % 2 != 0 || at[-1] != 0 || at[-2] != 0) return 0;
        }
        if (end - at < 20) return 0;
        at += 20;
        for (std::size_t k = 0; k < kTextFieldCount; ++k) {
            std::uint32_t length = 0;
            if (!value(length) || length > kMaxTextFieldBytes || length % 2 != 0) return 0;
        }
        // Never 0 here, because the length fields and the 20 fixed bytes were passed, so 0 can
        // stand for failure.
        return static_cast<std::size_t>(at - bytes.data());
    }

    bool CheckSimRecord() {
        if (!file_.Skip(8)) return Stop(FileProblem::CutShort);
        return CheckLengthAndSkip(kMaxSimTextBytes, FileProblem::SimTextTooLong) &&
               CheckLengthAndSkip(kMaxSimTextBytes, FileProblem::SimTextTooLong);
    }

    bool CheckTextValue() {
        const std::uint64_t at = file_.position();
        std::uint32_t length = 0;
        if (!file_.ReadU32(length)) return Stop(FileProblem::CutShort, at);
        if (length == 0) return true;
        if (length % 2 != 0) return Stop(FileProblem::OddLength, at);
        // For a length of 6 this passes 4 bytes and leaves the last 2 to be tested as the
        // terminator.
        if (!file_.Skip(length - 2)) return Stop(FileProblem::CutShort, at);
        std::array<std::uint8_t, 2> copy{};
        std::span<const std::uint8_t> last = file_.TakeBuffered(copy.size());
        // Empty means the two bytes aren't both in the buffer, as when they straddle a refill;
        // ReadBytes then gathers them into copy.
        if (last.empty()) {
            if (file_.ReadBytes(copy) < copy.size()) return Stop(FileProblem::CutShort, at);
            last = copy;
        }
        if (last[0] != 0 || last[1] != 0) return Stop(FileProblem::BadTextValue, at);
        return true;
    }

    bool CheckStreamValue() {
        const std::uint64_t at = file_.position();
        std::uint32_t length = 0;
        if (!file_.ReadU32(length) || !file_.Skip(length)) return Stop(FileProblem::CutShort, at);
        return true;
    }

    bool CheckLengthAndSkip(std::uint32_t limit, FileProblem tooLong) {
        const std::uint64_t at = file_.position();
        std::uint32_t length = 0;
        if (!file_.ReadU32(length)) return Stop(FileProblem::CutShort, at);
        // The limit is tested before parity and before skipping, so a length both too long and odd
        // is reported as too long.
        if (length > limit) return Stop(tooLong, at);
        if (length % 2 != 0) return Stop(FileProblem::OddLength, at);
        if (!file_.Skip(length)) return Stop(FileProblem::CutShort, at);
        return true;
    }

    FileCheck Finish() {
        // Added in 64 bits: in 32, counts of 4294967295 and 2 would wrap to 1 and match a total of
        // 1.
        const std::uint64_t sum = std::uint64_t{result_.deviceCount} + result_.simCount;
        if (sum != result_.total) return Fail(FileProblem::TotalMismatch, 0);
        return result_;
    }

    bool Stop(FileProblem problem) { return Stop(problem, file_.position()); }
    bool Stop(FileProblem problem, std::uint64_t offset) {
        result_.problem = problem;
        result_.offset = offset;
        return false;
    }
    FileCheck Fail(FileProblem problem) { return Fail(problem, file_.position()); }
    FileCheck Fail(FileProblem problem, std::uint64_t offset) {
        result_.problem = problem;
        result_.offset = offset;
        return result_;
    }

    BackupFileReader file_;
    FileCheck result_;
};

}  // namespace

FileCheck CheckBackupFile(ByteSource& source) { return Checker(source).Run(); }

// The views point at string literals, so they stay valid for the life of the program. A value
// outside the listed cases falls through to the last return.
std::string_view ProblemName(FileProblem problem) {
    switch (problem) {
        case FileProblem::None:
            return "whole";
        case FileProblem::Empty:
            return "empty file";
        case FileProblem::NoSection:
            return "no section";
        case FileProblem::CutShort:
            return "cut short";
        case FileProblem::TextTooLong:
            return "text field too long";
        case FileProblem::OddLength:
            return "odd text length";
        case FileProblem::BadTextValue:
            return "text value without terminator";
        case FileProblem::SimTextTooLong:
            return "SIM text too long";
        case FileProblem::TotalMismatch:
            return "leading total differs from the record counts";
        case FileProblem::TrailingBytes:
            return "bytes after the last section";
    }
    return "unknown";
}

}  // namespace kelvo::backupfile
