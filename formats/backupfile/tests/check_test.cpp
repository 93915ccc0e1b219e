/*
 * Runs the file check over files made in memory and compares its verdict with what was put in.
 * Whole files come from the real writer through ValidFile; damaged ones are such a file altered in
 * one place, or bytes laid out by hand with FileBuilder. Check wraps the bytes in a source and
 * returns the FileCheck that the tests look at. The last part sends similar input through
 * ReadBackupHead, which has to give the counts without needing the records behind them.
 */
#include "kelvo/backupfile/check.h"

#include <gtest/gtest.h>

#include "fake_contact.h"
#include "kelvo/backupfile/writer.h"

namespace kelvo::backupfile {
namespace {

using testing::FakeContact;
using testing::FileBuilder;

// A file as a backup of 2 contacts and 2 SIM entries writes it.
std::vector<std::uint8_t> ValidFile(bool device = true, bool sim = true) {
    FakeContact contact;
    contact.texts[0] = u"Ann";
    contact.properties.emplace();
    contact.properties->texts[0x00A8001F] = u"x";
    contact.properties->streams[0x00FF0064] = {9, 9, 9};
    std::array<char16_t, kSimEntryFieldUnits> name{u'B', u'o'};
    MemorySink sink;
    {
        // The writer lives in an inner scope so that it is destroyed before the sink's bytes are
        // taken. Finish is not called here, so whatever the writer still holds has to reach the
        // sink by the end of this scope.
        BackupFileWriter file(sink);
        file.WriteLeadingTotal((device ? 2u : 0u) + (sim ? 2u : 0u));
        if (device) {
            file.BeginSection(Section::Device, 2);
            WriteDeviceContactRecord(contact, file);
            WriteDeviceContactRecord(contact, file);
        }
        if (sim) {
            file.BeginSection(Section::Sim, 2);
            WriteSimEntryRecord({1, 2, name, name}, file);
            WriteSimEntryRecord({1, 2, name, name}, file);
        }
    }
    return sink.bytes();
}

FileCheck Check(const std::vector<std::uint8_t>& bytes) {
    MemorySource source(bytes);
    return CheckBackupFile(source);
}

TEST(CheckBackupFileTest, FilesTheWritersMakeAreWhole) {
    for (const auto& [device, sim] : {std::pair{true, true}, {true, false}, {false, true}}) {
        const FileCheck check = Check(ValidFile(device, sim));
        EXPECT_TRUE(check.whole()) << ProblemName(check.problem) << " at " << check.offset;
        EXPECT_EQ(check.hasDeviceSection, device);
        EXPECT_EQ(check.hasSimSection, sim);
        EXPECT_EQ(check.deviceCount, device ? 2u : 0u);
        EXPECT_EQ(check.simCount, sim ? 2u : 0u);
        EXPECT_EQ(check.total, check.deviceCount + check.simCount);
    }
    FileBuilder empty;
    // A section that announces 0 records is still a section, so these 16 bytes count as whole,
    // while the total without a marker does not.
    empty.U32(0).Units(kDeviceMarker).U32(0);
    EXPECT_TRUE(Check(empty.bytes).whole());
}

TEST(CheckBackupFileTest, EveryShorterPrefixIsNotWhole) {
    const auto file = ValidFile();
    // The hardest cut is the one right after the device section. What is left is well formed, and
    // only the leading total of 4 against 2 records tells that the SIM part is gone.
    for (std::size_t size = 0; size < file.size(); ++size) {
        const FileCheck check = Check(std::vector<std::uint8_t>(
            file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size)));
        EXPECT_FALSE(check.whole()) << size;
        EXPECT_LE(check.offset, size) << size;
    }
}

struct DamageCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    FileProblem problem;
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DamagedFileTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedFileTest, NamesTheProblem) {
    EXPECT_EQ(Check(GetParam().bytes).problem, GetParam().problem);
}

std::vector<std::uint8_t> DeviceFileWithText(std::uint32_t length) {
    FileBuilder b;
    // One record in file order: 13 absent extended values, 20 bytes of dates and item value, then
    // the 49 text fields. The first text has the length under test with that many zero bytes
    // behind it, so the length itself is the sole thing wrong.
    b.U32(1).Units(kDeviceMarker).U32(1);
    for (std::size_t i = 0; i < kExtendedPropertyCount; ++i) b.U32(0);
    b.Raw(20).U32(length).Raw(length);
    for (std::size_t i = 1; i < kTextFieldCount; ++i) b.U32(0);
    return b.bytes;
}

std::vector<std::uint8_t> Appended(std::vector<std::uint8_t> bytes, std::uint8_t extra) {
    bytes.push_back(extra);
    return bytes;
}

std::vector<std::uint8_t> WithTotal(std::vector<std::uint8_t> bytes, std::uint8_t total) {
    // Replaces just the lowest byte of the little-endian total. That is enough because ValidFile's
    // total is 4 and its other three bytes are zero.
    bytes[0] = total;
    return bytes;
}

// The lengths sit right at the limits. A text field may have 10000 bytes, and 10002 is the next
// even length. A SIM name of 202 bytes is 101 units, one more than the 100 the writer keeps. The
// extended text has length 2 and holds just "a", so there is no unit left for its closing zero.
INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedFileTest,
    ::testing::Values(
        DamageCase{"Empty", {}, FileProblem::Empty},
        DamageCase{"TotalOnly", FileBuilder().U32(0).bytes, FileProblem::NoSection},
        DamageCase{"UnknownMarker", FileBuilder().U32(0).Units(u"ABC:").U32(0).bytes,
                   FileProblem::NoSection},
        DamageCase{"TextField10000", DeviceFileWithText(10000), FileProblem::None},
        DamageCase{"TextField10002", DeviceFileWithText(10002), FileProblem::TextTooLong},
        DamageCase{"OddTextField", DeviceFileWithText(7), FileProblem::OddLength},
        DamageCase{"TotalTooHigh", WithTotal(ValidFile(), 5), FileProblem::TotalMismatch},
        DamageCase{"TotalTooLow", WithTotal(ValidFile(), 3), FileProblem::TotalMismatch},
        DamageCase{"TrailingByte", Appended(ValidFile(), 0), FileProblem::TrailingBytes},
        DamageCase{
            "SecondDeviceSection",
            FileBuilder().U32(0).Units(kDeviceMarker).U32(0).Units(kDeviceMarker).U32(0).bytes,
            FileProblem::TrailingBytes},
        DamageCase{"SimName202",
                   FileBuilder()
                       .U32(1)
                       .Units(kSimMarker)
                       .U32(1)
                       .U32(0)
                       .U32(0)
                       .U32(202)
                       .Raw(202)
                       .U32(0)
                       .bytes,
                   FileProblem::SimTextTooLong},
        DamageCase{"ExtendedTextWithoutZero",
                   FileBuilder().U32(1).Units(kDeviceMarker).U32(1).U32(2).Units(u"a").bytes,
                   FileProblem::BadTextValue}),
    [](const auto& p) { return std::string(p.param.name); });

struct HeadCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    BackupHead head;
};

void PrintTo(const HeadCase& c, std::ostream* os) { *os << c.name; }

class BackupHeadTest : public ::testing::TestWithParam<HeadCase> {};

TEST_P(BackupHeadTest, CountsEachKind) {
    MemorySource source(GetParam().bytes);
    const BackupHead head = ReadBackupHead(source);
    EXPECT_EQ(head.readable, GetParam().head.readable);
    EXPECT_EQ(head.total, GetParam().head.total);
    EXPECT_EQ(head.hasDeviceSection, GetParam().head.hasDeviceSection);
    EXPECT_EQ(head.deviceCount, GetParam().head.deviceCount);
    EXPECT_EQ(head.simCount, GetParam().head.simCount);
}

// The head values are in the order readable, total, hasDeviceSection, deviceCount, simCount. In
// the last case 3 device records are announced under a total of 1: the head stays readable and the
// SIM count has to be 0, where an unsigned 1 - 3 would wrap to a huge number.
INSTANTIATE_TEST_SUITE_P(
    Heads, BackupHeadTest,
    ::testing::Values(HeadCase{"Both", ValidFile(), {true, 4, true, 2, 2}},
                      HeadCase{"SimOnly", ValidFile(false, true), {true, 2, false, 0, 2}},
                      HeadCase{"DeviceOnly", ValidFile(true, false), {true, 2, true, 2, 0}},
                      HeadCase{"Empty", {}, {false, 0, false, 0, 0}},
                      HeadCase{"DeviceCountAboveTotal",
                               FileBuilder().U32(1).Units(kDeviceMarker).U32(3).bytes,
                               {true, 1, true, 3, 0}}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kelvo::backupfile
