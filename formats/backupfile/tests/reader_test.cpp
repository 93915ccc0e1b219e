/*
 * Feeds the reader hand-built bytes and checks both what it returns and where it stops. Most
 * inputs put a known value after the one under test: if the reader skips too much or too little,
 * that value comes out wrong. The tests go from single values up to whole device and SIM records,
 * cut short or damaged on the way. Device records are also read through a source that delivers
 * small pieces, and the outcome must match reading from memory. Damage that leaves the length
 * usable is read past, while a length the file cannot satisfy ends the reading.
 */
#include "kelvo/backupfile/reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>

#include "fake_contact.h"

namespace kelvo::backupfile {
namespace {

using testing::FileBuilder;

// Damaged text fields: the reader keeps what fits, reads past the rest and
// finds the next field where the writer put it.
struct DamagedTextCase {
    const char* name;
    std::vector<std::uint8_t> field;  // one text field as it is in the file
    // The units that must be left after reading, which can be fewer than the field holds.
    std::u16string kept;
};

void PrintTo(const DamagedTextCase& c, std::ostream* os) { *os << c.name; }

class DamagedTextFieldTest : public ::testing::TestWithParam<DamagedTextCase> {};

TEST_P(DamagedTextFieldTest, KeepsRoomAndStaysInStep) {
    FileBuilder file;
    file.bytes = GetParam().field;
    // A sound field behind the damaged one shows whether the reader consumed exactly the announced
    // length.
    file.Sized(u"next");
    MemorySource source(file.bytes);
    BackupFileReader reader(source);
    std::u16string slot;
    ASSERT_TRUE(ReadTextField(reader, slot));
    EXPECT_EQ(slot, GetParam().kept);
    // The same string is used again, so this read also has to replace the text kept from the first
    // field.
    ASSERT_TRUE(ReadTextField(reader, slot));
    EXPECT_EQ(slot, u"next");
    EXPECT_TRUE(reader.AtEnd());
}

// The length is written as given and not derived from the units, so a case can make the two
// disagree. To stay in step, a case must have the length equal 2 bytes a unit plus extraBytes: 5
// is u"ab" and one byte more.
FileBuilder Field(std::uint32_t length, std::u16string_view units, std::size_t extraBytes = 0) {
    FileBuilder b;
    b.U32(length).Units(units).Raw(extraBytes, 0x41);
    return b;
}

// 10006 bytes are 5003 units: 5000 are kept and the last 6 bytes are read past. With 5 bytes, two
// units are kept and the odd byte is dropped; with 1 byte nothing is left. A zero inside a text
// field is kept as part of it, unlike in extended text. Strings with a zero inside need their
// explicit size, as a plain literal would end there.
INSTANTIATE_TEST_SUITE_P(
    Fields, DamagedTextFieldTest,
    ::testing::Values(
        DamagedTextCase{"Exactly10000Bytes", Field(10000, std::u16string(5000, u'z')).bytes,
                        std::u16string(5000, u'z')},
        DamagedTextCase{"LongerThan10000", Field(10006, std::u16string(5003, u'y')).bytes,
                        std::u16string(5000, u'y')},
        DamagedTextCase{"OddByteCount", Field(5, u"ab", 1).bytes, u"ab"},
        DamagedTextCase{"OneByte", Field(1, u"", 1).bytes, u""},
        DamagedTextCase{"EmbeddedZeroKept", Field(6, std::u16string(u"a\0b", 3)).bytes,
                        std::u16string(u"a\0b", 3)}),
    [](const auto& p) { return std::string(p.param.name); });

// Lengths that run past the end of the file stop the reading cleanly,
// whatever value they name.
TEST(ReaderTest, LengthPastEndStopsEveryValueKind) {
    // The file has 6 bytes after the length. 8 is just past them, 10000 is the longest text kept,
    // and the last two lie at the upper ends of the signed and unsigned 32-bit ranges, where
    // careless arithmetic on the length would overflow.
    for (const std::uint32_t length : {8u, 10000u, 0x7FFFFFFEu, 0xFFFFFFFFu}) {
        FileBuilder file;
        file.U32(length).Units(u"abc");
        {
            MemorySource source(file.bytes);
            BackupFileReader reader(source);
            std::u16string slot;
            EXPECT_FALSE(ReadTextField(reader, slot)) << length;
            // A failed read may leave a part behind, but no more than the 3 units that were really
            // there.
            EXPECT_LE(slot.size(), 3u);
            EXPECT_TRUE(reader.AtEnd());
        }
        {
            // Each kind of value gets its own source and reader, since the failed read before it
            // has used up the file.
            MemorySource source(file.bytes);
            BackupFileReader reader(source);
            bool present = false;
            std::u16string text;
            EXPECT_FALSE(ReadTextValue(reader, present, text)) << length;
        }
        {
            MemorySource source(file.bytes);
            BackupFileReader reader(source);
            std::vector<std::uint8_t> bytes;
            EXPECT_FALSE(ReadStreamValue(reader, bytes)) << length;
            EXPECT_LE(bytes.size(), 6u);
        }
    }
}

TEST(ReaderTest, ExtendedTextEndsAtItsZeroAndIsSetOnlyWhenPresent) {
    FileBuilder file;
    file.U32(0);                                       // absent
    file.U32(2).Units(std::u16string(1, u'\0'));       // present, empty
    file.U32(10).Units(std::u16string(u"ab\0cd", 5));  // text stops at the zero
    file.U32(4).Units(u"xy");                          // no terminator of its own
    MemorySource source(file.bytes);
    BackupFileReader reader(source);
    testing::FakeProperties properties;
    // The ids simply number the four values in file order, so that the map shows which of them
    // were set.
    for (std::uint32_t id = 1; id <= 4; ++id)
        ASSERT_TRUE(ReadTextProperty(&properties, id, reader));
    EXPECT_FALSE(properties.texts.contains(1));
    EXPECT_EQ(properties.texts.at(2), u"");
    EXPECT_EQ(properties.texts.at(3), u"ab");
    EXPECT_EQ(properties.texts.at(4), u"xy");
    EXPECT_TRUE(reader.AtEnd());
}

TEST(ReaderTest, ValuesWithoutPropertyInterfaceAreReadPast) {
    FileBuilder file;
    file.U32(6).Units(std::u16string(u"ab\0", 3)).U32(7);
    MemorySource source(file.bytes);
    BackupFileReader reader(source);
    // With no properties to set, the value must still be consumed: its 6 bytes lie before the 7
    // that is read next.
    ASSERT_TRUE(ReadTextProperty(nullptr, 1, reader));
    std::uint32_t next = 0;
    ASSERT_TRUE(reader.ReadU32(next));
    EXPECT_EQ(next, 7u);
}

TEST(ReaderTest, StreamAboveRoomIsReadPastAndDropped) {
    FileBuilder file;
    // Two bytes over the room. The value is dropped whole rather than cut, and the read still
    // succeeds, because the announced bytes are there and the following 9 can be reached.
    file.U32(kMaxStreamBytes + 2).Raw(kMaxStreamBytes + 2, 0x55).U32(9);
    MemorySource source(file.bytes);
    BackupFileReader reader(source);
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(ReadStreamValue(reader, bytes));
    EXPECT_TRUE(bytes.empty());
    std::uint32_t next = 0;
    ASSERT_TRUE(reader.ReadU32(next));
    EXPECT_EQ(next, 9u);
}

// Hands out at most `step` bytes a read, so that no record lies whole in
// the reader's buffer.
class TrickleSource final : public ByteSource {
public:
    TrickleSource(std::span<const std::uint8_t> bytes, std::size_t step)
        : bytes_(bytes), step_(step) {}
    std::size_t Read(std::span<std::uint8_t> into) override {
        // Bounded by the caller's room, the step and what is left. A return of 0 means the end, so
        // the step must be at least 1.
        const std::size_t count = std::min({into.size(), step_, bytes_.size() - at_});
        std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(at_), count, into.begin());
        at_ += count;
        return count;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t step_;
    std::size_t at_ = 0;
};

TEST(ReaderTest, RecordsReadTheSameWholeInTheBufferAsPieceByPiece) {
    // Every kind of value, damaged ones too, and a record after a fuller
    // one, which must keep nothing of it.
    FileBuilder file;
    // Records 0 and 1 are full and record 2 has nothing in it but dates and an item value. As
    // readAll uses one record object for all three, anything not cleared would show up in the
    // last.
    for (std::uint32_t record = 0; record < 3; ++record) {
        const bool full = record != 2;
        for (std::size_t i = 0; i < kExtendedPropertyCount; ++i) {
            if (!full)
                file.U32(0);
            else if (IsStreamProperty(kExtendedProperties[i]))
                file.U32(5).Raw(5, static_cast<std::uint8_t>(i));
            else if (i % 3 == 0)
                file.U32(10).Units(std::u16string(u"ab\0cd", 5));  // stops at the zero
            else if (i % 3 == 1)
                file.U32(4).Units(u"xy");  // no terminator of its own
            else
                file.U32(7).Units(u"odd").Raw(1, 0x41);
        }
        // Each date is two 32-bit halves, low half first. The first date differs from record to
        // record in its low half. The second has the bits 0x40E0000000000000, which is 32768.0.
        file.U32(0x11111111u * (record + 1)).U32(0x40E00000u).U32(0).U32(0x40E00000u);
        file.U32(0xC0FFEEu + record);
        // Every fifth field is empty, field 0 is too long and field 1 has an odd length. The
        // others have k units of one letter, so a text read into the wrong place differs in both
        // length and content.
        for (std::size_t k = 0; k < kTextFieldCount; ++k) {
            if (!full || k % 5 == 4)
                file.U32(0);
            else if (k == 0)
                file.U32(10006).Units(std::u16string(5003, u'y'));  // kept to 10000 bytes
            else if (k == 1)
                file.U32(5).Units(u"ab").Raw(1, 0x41);
            else
                file.Sized(std::u16string(k, static_cast<char16_t>(u'a' + k)));
        }
    }
    // A mark behind the last record: it reads correctly just when the three records took up
    // exactly their own bytes.
    file.U32(0xFEEDu);

    auto readAll = [&file](ByteSource& source) {
        // A new reader for each source, so that nothing buffered in one run can help the next.
        BackupFileReader reader(source);
        std::vector<DeviceContactRecord> records;
        DeviceContactRecord record;
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(ReadDeviceContactRecord(reader, record).complete());
            // Stores a copy, because the next pass overwrites the record.
            records.push_back(record);
        }
        std::uint32_t after = 0;
        EXPECT_TRUE(reader.ReadU32(after));
        EXPECT_EQ(after, 0xFEEDu);
        EXPECT_EQ(reader.position(), file.bytes.size());
        return records;
    };
    MemorySource whole(file.bytes);
    const std::vector<DeviceContactRecord> fast = readAll(whole);
    // One byte a read splits every multi-byte value. 333 is odd, so the ends of the pieces also
    // fall inside units and lengths, at places that shift along the file.
    for (const std::size_t step : {std::size_t{1}, std::size_t{333}}) {
        TrickleSource pieces(file.bytes, step);
        const std::vector<DeviceContactRecord> slow = readAll(pieces);
        for (std::size_t r = 0; r < fast.size(); ++r) {
            SCOPED_TRACE(::testing::Message() << "record " << r << ", " << step << " bytes a read");
            for (std::size_t i = 0; i < kExtendedPropertyCount; ++i) {
                EXPECT_EQ(fast[r].extended[i].present, slow[r].extended[i].present) << i;
                EXPECT_EQ(fast[r].extended[i].text, slow[r].extended[i].text) << i;
                EXPECT_EQ(fast[r].extended[i].bytes, slow[r].extended[i].bytes) << i;
            }
            // Compared as bits, which also tells apart values that compare equal as doubles, such
            // as 0.0 and -0.0.
            EXPECT_EQ(std::bit_cast<std::uint64_t>(fast[r].firstDate),
                      std::bit_cast<std::uint64_t>(slow[r].firstDate));
            EXPECT_EQ(fast[r].secondDate, slow[r].secondDate);
            EXPECT_EQ(fast[r].itemValue, slow[r].itemValue);
            EXPECT_EQ(fast[r].texts, slow[r].texts);
        }
    }
    // Two runs that agree could still share a mistake, so some values are also checked against
    // what was put into the file.
    EXPECT_EQ(fast[0].extended[0].text, u"ab");
    EXPECT_EQ(fast[0].extended[1].bytes, std::vector<std::uint8_t>(5, 1));
    EXPECT_EQ(fast[0].extended[2].text, u"odd");
    EXPECT_EQ(fast[0].texts[0], std::u16string(5000, u'y'));
    EXPECT_EQ(fast[0].texts[1], u"ab");
    EXPECT_EQ(fast[1].itemValue, 0xC0FFEEu + 1);
    EXPECT_EQ(fast[1].secondDate, std::bit_cast<double>(std::uint64_t{0x40E00000} << 32));
    EXPECT_FALSE(fast[2].extended[0].present);
    EXPECT_TRUE(fast[2].extended[1].bytes.empty());
    EXPECT_EQ(fast[2].texts, (std::array<std::u16string, kTextFieldCount>{}));
}

TEST(ReaderTest, RecordCutShortReportsHowFarItGot) {
    FileBuilder whole;
    whole.EmptyDeviceRecord();
    struct Cut {
        std::size_t bytes;
        std::size_t extended;
        bool firstDate, secondDate, itemValue;
        std::size_t texts;
    };
    // The cuts follow the layout of the empty record. 10 bytes are two whole lengths and half of
    // the third, so 2 count as read. 52 ends the 13 extended values, 60 the first date, and 72 the
    // second date and the item value. 80 adds two text lengths, and 268 is the whole record.
    const Cut cuts[] = {
        {0, 0, false, false, false, 0},   {10, 2, false, false, false, 0},
        {52, 13, false, false, false, 0}, {60, 13, true, false, false, 0},
        {72, 13, true, true, true, 0},    {80, 13, true, true, true, 2},
        {268, 13, true, true, true, 49},
    };
    for (const Cut& cut : cuts) {
        std::vector<std::uint8_t> bytes(
            whole.bytes.begin(), whole.bytes.begin() + static_cast<std::ptrdiff_t>(cut.bytes));
        MemorySource source(bytes);
        BackupFileReader reader(source);
        DeviceContactRecord record;
        const RecordProgress progress = ReadDeviceContactRecord(reader, record);
        EXPECT_EQ(progress.extendedRead, cut.extended) << cut.bytes;
        EXPECT_EQ(progress.firstDateRead, cut.firstDate) << cut.bytes;
        EXPECT_EQ(progress.secondDateRead, cut.secondDate) << cut.bytes;
        EXPECT_EQ(progress.itemValueRead, cut.itemValue) << cut.bytes;
        EXPECT_EQ(progress.textsRead, cut.texts) << cut.bytes;
        // A date that was not reached must read as no date rather than as a number left by chance.
        if (!cut.firstDate) {
            EXPECT_EQ(record.firstDate, kNoDate);
        }
    }
}

struct SimCase {
    const char* name;
    std::vector<std::uint8_t> record;
    SimLimits limits;
    SimRecordRead result;
    // Compared just for complete records; cases that stop early leave them empty.
    std::u16string entryName, entryNumber;
};

void PrintTo(const SimCase& c, std::ostream* os) { *os << c.name; }

class SimRecordReadTest : public ::testing::TestWithParam<SimCase> {};

TEST_P(SimRecordReadTest, ReadsCutsOrStops) {
    const SimCase& c = GetParam();
    MemorySource source(c.record);
    BackupFileReader reader(source);
    SimEntryRecord entry;
    EXPECT_EQ(ReadSimEntryRecord(reader, c.limits, entry), c.result);
    // 145 and 1 are the two numbers that the helpers below put at the front of each record.
    if (c.result == SimRecordRead::Complete) {
        EXPECT_EQ(entry.addressType, 145u);
        EXPECT_EQ(entry.numberingPlan, 1u);
        EXPECT_EQ(entry.name, c.entryName);
        EXPECT_EQ(entry.number, c.entryNumber);
    }
}

std::vector<std::uint8_t> Sim(std::u16string_view name, std::u16string_view number) {
    FileBuilder b;
    b.U32(145).U32(1).Sized(name).Sized(number);
    return b.bytes;
}

// The count must not exceed the size, or the subtraction would wrap.
std::vector<std::uint8_t> WithoutLast(std::vector<std::uint8_t> bytes, std::size_t count) {
    bytes.resize(bytes.size() - count);
    return bytes;
}

std::vector<std::uint8_t> SimWithNameLength(std::uint32_t length) {
    FileBuilder b;
    // The bytes are all 0x41, so two of them make the unit 0x4141. The number "1" behind the name
    // shows whether the name's full length was consumed.
    b.U32(145).U32(1).U32(length).Raw(length, 0x41).Sized(u"1");
    return b.bytes;
}

// A length of 600 bytes is still accepted: 300 units, cut to the 255 of the default limits, with
// the rest read past. 601 ends the reading. The limits {4, 3} cut the name to 4 units and the
// number to 3. The record with two empty texts is 16 bytes; without its last 10 it stops 2 bytes
// into the second number.
INSTANTIATE_TEST_SUITE_P(
    Records, SimRecordReadTest,
    ::testing::Values(
        SimCase{"Plain", Sim(u"Ann", u"+4412"), {}, SimRecordRead::Complete, u"Ann", u"+4412"},
        SimCase{"NameCutToLongestText",
                Sim(u"Alexandra", u"12345"),
                {4, 3},
                SimRecordRead::Complete,
                u"Alex",
                u"123"},
        SimCase{"Length600Accepted",
                SimWithNameLength(600),
                {},
                SimRecordRead::Complete,
                std::u16string(255, u'\x4141'),
                u"1"},
        SimCase{"Length601EndsTheSimPart",
                SimWithNameLength(601),
                {},
                SimRecordRead::TooLong,
                u"",
                u""},
        SimCase{"EmptyName", SimWithNameLength(0), {}, SimRecordRead::Complete, u"", u"1"},
        SimCase{"CutInsideNumber",
                WithoutLast(Sim(u"Bo", u"999"), 2),
                {},
                SimRecordRead::CutShort,
                u"",
                u""},
        SimCase{"CutInsideNumbering",
                WithoutLast(Sim(u"", u""), 10),
                {},
                SimRecordRead::CutShort,
                u"",
                u""}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(SimRecordReadTest, LengthFarAbove600NeverReadsIt) {
    FileBuilder b;
    // No bytes follow the length, so the result TooLong instead of CutShort shows that the length
    // is judged before anything is read for it.
    b.U32(1).U32(1).U32(0xFFFFFFF0u);
    MemorySource source(b.bytes);
    BackupFileReader reader(source);
    SimEntryRecord entry;
    EXPECT_EQ(ReadSimEntryRecord(reader, {}, entry), SimRecordRead::TooLong);
}

}  // namespace
}  // namespace kelvo::backupfile
