/*
 * Writes records, sections and whole files into memory and checks them in two ways: against
 * expected bytes laid out by hand, and by reading them back with the reader. WriteOne and ReadOne
 * carry a single device record through that round trip, without total or section. A device record
 * can be written from a contact or from a finished record, and both ways have to give the same
 * bytes. The remaining tests cover SIM entries, the correction of counts written too early, and a
 * sink that fails.
 */
#include "kelvo/backupfile/writer.h"

#include <gtest/gtest.h>

#include "fake_contact.h"
#include "kelvo/backupfile/reader.h"

namespace kelvo::backupfile {
namespace {

using testing::FakeContact;
using testing::FakeProperties;

// The result is the bare record, so its size can be compared with kEmptyDeviceRecordBytes
// directly. The bytes are taken once the writer is finished and gone.
std::vector<std::uint8_t> WriteOne(FakeContact& contact) {
    MemorySink sink;
    {
        BackupFileWriter file(sink);
        WriteDeviceContactRecord(contact, file);
        EXPECT_TRUE(file.Finish());
    }
    return sink.bytes();
}

DeviceContactRecord ReadOne(const std::vector<std::uint8_t>& bytes) {
    MemorySource source(bytes);
    BackupFileReader file(source);
    DeviceContactRecord record;
    EXPECT_TRUE(ReadDeviceContactRecord(file, record).complete());
    // Nothing may follow the record, so a writer that adds a stray byte fails here even when all
    // fields read correctly.
    EXPECT_TRUE(file.AtEnd());
    return record;
}

TEST(DeviceRecordTest, ContactWithNothingFilledInIs268Bytes) {
    FakeContact contact;
    // First a property interface that has none of the values, then none at all. The file cannot
    // tell the two apart.
    contact.properties.emplace();
    EXPECT_EQ(WriteOne(contact).size(), kEmptyDeviceRecordBytes);
    contact.properties.reset();  // no property interface: 13 absent values
    EXPECT_EQ(WriteOne(contact).size(), kEmptyDeviceRecordBytes);
}

TEST(DeviceRecordTest, RoundTripsFieldForField) {
    FakeContact contact;
    // Has an exact binary form, so it can be compared for equality after the round trip.
    contact.first = 39083.5;
    contact.second = kNoDate;
    contact.value = 0xDEADBEEF;
    // Leaves every third text missing, to mix empty and filled fields. The text at index 24 is
    // among the filled ones, so the comparison of field 49 with it below is not one of two empty
    // strings.
    for (std::size_t k = 0; k < kStoreTextCount; ++k)
        if (k % 3 != 1) contact.texts[k] = u"text " + std::u16string(k + 1, u'\x00e9');
    contact.properties.emplace();
    contact.properties->texts[0x00A8001F] = u"Jane";
    contact.properties->texts[0x0086001F] = u"";  // present but empty
    contact.properties->streams[0x00FF0064] = {1, 2, 3, 0, 255};
    contact.properties->streams[0x001E0064] = {};  // empty stream: stored as absent

    const DeviceContactRecord record = ReadOne(WriteOne(contact));

    EXPECT_EQ(record.firstDate, 39083.5);
    EXPECT_EQ(record.secondDate, kNoDate);
    EXPECT_EQ(record.itemValue, 0xDEADBEEF);
    // A missing text and an empty one are stored alike, so both are expected back as u"".
    for (std::size_t k = 0; k < kStoreTextCount; ++k)
        EXPECT_EQ(record.texts[k], contact.texts[k].value_or(u"")) << "field " << k + 1;
    EXPECT_EQ(record.texts[48], record.texts[24]);
    for (std::size_t i = 0; i < kExtendedPropertyCount; ++i) {
        const std::uint32_t id = kExtendedProperties[i];
        const ExtendedValue& value = record.extended[i];
        // Streams are compared by their bytes alone, because an empty stream comes back as absent.
        // Texts are compared by presence as well, since an empty text has a length of 2 for its
        // zero and stays distinct from a missing one.
        if (IsStreamProperty(id)) {
            const auto it = contact.properties->streams.find(id);
            EXPECT_EQ(value.bytes, it == contact.properties->streams.end()
                                       ? std::vector<std::uint8_t>{}
                                       : it->second);
        } else {
            const auto it = contact.properties->texts.find(id);
            EXPECT_EQ(value.present, it != contact.properties->texts.end()) << std::hex << id;
            if (value.present) {
                EXPECT_EQ(value.text, it->second);
            }
        }
    }
}

TEST(DeviceRecordTest, ExtendedTextLengthCountsTerminator) {
    FakeContact contact;
    contact.properties.emplace();
    contact.properties->texts[kExtendedProperties[0]] = u"";     // first value: L = 2
    contact.properties->texts[kExtendedProperties[2]] = u"abc";  // third value: L = 8
    const auto bytes = WriteOne(contact);
    testing::FileBuilder expected;
    // The second value is not set and takes just its zero length. "abc" with its closing zero is 4
    // units, hence 8 bytes.
    expected.U32(2)
        .Units(std::u16string(1, u'\0'))
        .U32(0)
        .U32(8)
        .Units(std::u16string(u"abc\0", 4));
    // Only the start of the record is compared. The size is asserted first, as std::equal would
    // otherwise read past the end of the shorter one.
    ASSERT_GE(bytes.size(), expected.bytes.size());
    EXPECT_TRUE(std::equal(expected.bytes.begin(), expected.bytes.end(), bytes.begin()));
}

struct TextCase {
    const char* name;
    std::u16string text;
    std::u16string stored;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class TextFieldTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextFieldTest, StoredTrimmedAndCut) {
    FakeContact contact;
    contact.texts[0] = GetParam().text;
    const auto bytes = WriteOne(contact);
    const DeviceContactRecord record = ReadOne(bytes);
    EXPECT_EQ(record.texts[0], GetParam().stored);
    // Each kept unit adds 2 bytes and nothing else does, so text fields have no closing zero:
    // "Smith" makes 268 + 10 = 278 bytes.
    EXPECT_EQ(bytes.size(), kEmptyDeviceRecordBytes + 2 * GetParam().stored.size());
}

// The order of trimming and cutting matters. Two blanks, 5000 letters and two blanks are 5004
// units: trimmed first, all 5000 letters are kept, while cutting first would leave 4998. Blanks
// between other characters stay, as in "x y".
INSTANTIATE_TEST_SUITE_P(
    Texts, TextFieldTest,
    ::testing::Values(TextCase{"Plain", u"Smith", u"Smith"}, TextCase{"BlanksOnly", u"     ", u""},
                      TextCase{"SpacesOfEveryKind", u"\t\r\n\v\f \u00a0\u3000\u2003x y\u2028\u0085",
                               u"x y"},
                      TextCase{"SixThousandKeepsFiveThousand", std::u16string(6000, u'a'),
                               std::u16string(5000, u'a')},
                      TextCase{"TrimmedBeforeCut", u"  " + std::u16string(5000, u'b') + u"  ",
                               std::u16string(5000, u'b')},
                      TextCase{"Missing", u"", u""}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(DeviceRecordTest, Field49RepeatsField25ByteForByte) {
    FakeContact contact;
    // Field numbers start at 1 and indexes at 0, so field 25 is index 24 and field 49 is index 48.
    // The blanks show that the repeated field is trimmed too, and field 48 shows that its
    // neighbour is left alone.
    contact.texts[24] = u"  twenty-five ";
    contact.texts[47] = u"forty-eight";
    const DeviceContactRecord record = ReadOne(WriteOne(contact));
    EXPECT_EQ(record.texts[24], u"twenty-five");
    EXPECT_EQ(record.texts[48], u"twenty-five");
    EXPECT_EQ(record.texts[47], u"forty-eight");
}

// A record as a reader holds it, and a contact giving the same values.
struct RecordAndContact {
    DeviceContactRecord record;
    FakeContact contact;
};

// Fills both forms from the same numbers, which makes every difference in the output the writer's.
// The seed changes the date, the item value, the picture's bytes and which texts are present.
RecordAndContact MakeRecord(std::size_t pictureBytes, std::size_t textUnits, std::uint32_t seed) {
    RecordAndContact made;
    made.record.firstDate = 40000.25 + seed;
    made.record.itemValue = seed;
    made.contact.first = made.record.firstDate;
    made.contact.value = seed;
    made.contact.properties.emplace();
    // The step of 1 to 4 leaves gaps that depend on the seed; seed 3 fills indexes 0, 4, 8 and so
    // on. Index 24 is a multiple of each step, so the repeated field has a text in every record.
    for (std::size_t k = 0; k < kStoreTextCount; k += 1 + seed % 4) {
        // Spaces at the ends and, past 5000 units, a cut.
        std::u16string text = u" " + std::u16string(textUnits + k, static_cast<char16_t>(u'a' + k));
        made.record.texts[k] = text;
        made.contact.texts[k] = text;
    }
    // A contact has no text of its own for the last field, but the record holds all of them, so
    // the repetition has to be made by hand here.
    made.record.texts[kTextFieldCount - 1] = made.record.texts[kRepeatedTextField - 1];
    for (std::size_t i = 0; i < kExtendedPropertyCount; ++i) {
        ExtendedValue& value = made.record.extended[i];
        const std::uint32_t id = kExtendedProperties[i];
        if (IsStreamProperty(id)) {
            // One stream property, at index 1, takes the picture. The others stay absent on both
            // sides.
            if (i != 1) continue;
            value.bytes.resize(pictureBytes);
            for (std::size_t b = 0; b < pictureBytes; ++b)
                value.bytes[b] = static_cast<std::uint8_t>(b * 7 + seed);
            // A size of 0 must count as absent, because the contact then gets no stream either.
            value.present = pictureBytes != 0;
            if (value.present) made.contact.properties->streams[id] = value.bytes;
        } else if ((i + seed) % 3 != 0) {
            value.present = true;
            // With textUnits 0 the property at index 0 gets an empty text that is still present,
            // which must not turn into an absent one.
            value.text = std::u16string(i * 3 + textUnits / 2, u'\u00e9');
            made.contact.properties->texts[id] = value.text;
        }
    }
    return made;
}

TEST(DeviceRecordTest, EverySizeIsTheSameBytesFromItsValuesAsFromAContact) {
    // Records small and large, past the writer's buffer and far past it, in
    // an order that puts the buffer's ends at many places within them.
    std::vector<RecordAndContact> records;
    const std::size_t pictures[] = {0, 4096, 70'000, 300'000, 2'500'000};
    const std::size_t texts[] = {0, 12, 700, 6000};
    std::uint32_t seed = 0;
    // 5 pictures, 4 text sizes and 3 copies make 60 records. The copies have consecutive seeds, so
    // each text property is missing from exactly one of the three.
    for (const std::size_t picture : pictures)
        for (const std::size_t text : texts)
            for (int copy = 0; copy < 3; ++copy)
                records.push_back(MakeRecord(picture, text, ++seed));

    MemorySink fromValues;
    MemorySink fromContacts;
    {
        BackupFileWriter values(fromValues);
        BackupFileWriter contacts(fromContacts);
        for (RecordAndContact& r : records) {
            WriteDeviceContactRecord(r.record, values);
            WriteDeviceContactRecord(r.contact, contacts);
            // Checked after each record, so a difference in length shows at the record that caused
            // it and not somewhere in more than 34 MB of output.
            EXPECT_EQ(values.position(), contacts.position());
        }
        EXPECT_TRUE(values.Finish());
        EXPECT_TRUE(contacts.Finish());
    }
    ASSERT_EQ(fromValues.bytes().size(), fromContacts.bytes().size());
    EXPECT_TRUE(fromValues.bytes() == fromContacts.bytes());

    MemorySource source(fromValues.bytes());
    BackupFileReader file(source);
    for (const RecordAndContact& r : records) {
        DeviceContactRecord back;
        ASSERT_TRUE(ReadDeviceContactRecord(file, back).complete());
        // Holds as long as the largest picture is within kMaxStreamBytes, since the reader drops a
        // longer stream.
        EXPECT_EQ(back.extended[1].bytes, r.record.extended[1].bytes);
        EXPECT_EQ(back.extended[2].text, r.record.extended[2].text);
        // The record still has its texts as given, with blanks and over-long, while the file has
        // them prepared. The expected text therefore goes through PrepareTextField first.
        for (std::size_t k = 0; k < kTextFieldCount; ++k)
            EXPECT_EQ(back.texts[k], PrepareTextField(r.record.texts[k]));
    }
    EXPECT_TRUE(file.AtEnd());
}

TEST(SimRecordTest, NameAndNumberTakenUpToZeroAndCutAt100) {
    // The arrays are zeroed, so the name ends at the zero after its 14 characters. The number has
    // 120 digits before its first zero and is cut to 100, stored with a length of 200 bytes.
    std::array<char16_t, kSimEntryFieldUnits> name{};
    std::array<char16_t, kSimEntryFieldUnits> number{};
    const std::u16string fourteen = u"Fourteen chars";
    std::copy(fourteen.begin(), fourteen.end(), name.begin());
    std::fill(number.begin(), number.begin() + 120, u'7');
    MemorySink sink;
    {
        BackupFileWriter file(sink);
        WriteSimEntryRecord({145, 1, name, number}, file);
    }
    testing::FileBuilder expected;
    expected.U32(145).U32(1).Sized(fourteen).Sized(std::u16string(100, u'7'));
    EXPECT_EQ(sink.bytes(), expected.bytes);
}

// A store that lists more items than it delivers: the counts written
// first are corrected before the file is closed.
struct CountCase {
    const char* name;
    // How many records the total and the section heads promise, and how many are then really
    // written.
    std::uint32_t deviceAnnounced, deviceWritten, simAnnounced, simWritten;
    bool bigRecords;  // pushes the counts out of the writer's buffer first
};

void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class CountCorrectionTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(CountCorrectionTest, FileAnnouncesTheRecordsItHolds) {
    const CountCase& c = GetParam();
    FakeContact contact;
    if (c.bigRecords) contact.texts[0] = std::u16string(5000, u'x');
    std::array<char16_t, kSimEntryFieldUnits> name{u'A'};
    MemorySink sink;
    {
        BackupFileWriter file(sink);
        // The total and both section counts are written before the records they count, so at this
        // point they can just be promises.
        file.WriteLeadingTotal(c.deviceAnnounced + c.simAnnounced);
        file.BeginSection(Section::Device, c.deviceAnnounced);
        for (std::uint32_t i = 0; i < c.deviceWritten; ++i) WriteDeviceContactRecord(contact, file);
        file.BeginSection(Section::Sim, c.simAnnounced);
        for (std::uint32_t i = 0; i < c.simWritten; ++i)
            WriteSimEntryRecord({1, 2, name, name}, file);
        ASSERT_TRUE(file.Finish());
    }
    MemorySource source(sink.bytes());
    BackupFileReader file(source);
    std::uint32_t total = 0, count = 0;
    ASSERT_TRUE(file.ReadU32(total));
    // With 10 and 5 announced but 9 and 1 written, the total has to read 10 and no longer 15.
    EXPECT_EQ(total, c.deviceWritten + c.simWritten);
    ASSERT_TRUE(IsMarker(file.ReadMarker(), kDeviceMarker));
    ASSERT_TRUE(file.ReadU32(count));
    EXPECT_EQ(count, c.deviceWritten);
    DeviceContactRecord record;
    // Reading exactly count records must end right at the SIM marker. One count too high would
    // take the marker for part of a record, and one too low would find a record where the marker
    // should be.
    for (std::uint32_t i = 0; i < count; ++i)
        ASSERT_TRUE(ReadDeviceContactRecord(file, record).complete());
    ASSERT_TRUE(IsMarker(file.ReadMarker(), kSimMarker));
    ASSERT_TRUE(file.ReadU32(count));
    EXPECT_EQ(count, c.simWritten);
    SimEntryRecord entry;
    for (std::uint32_t i = 0; i < count; ++i)
        ASSERT_EQ(ReadSimEntryRecord(file, {}, entry), SimRecordRead::Complete);
    EXPECT_TRUE(file.AtEnd());
}

// The last case keeps both sections although nothing was delivered: their markers stay, and the
// total and both counts drop to 0.
INSTANTIATE_TEST_SUITE_P(Counts, CountCorrectionTest,
                         ::testing::Values(CountCase{"AllDelivered", 10, 10, 3, 3, false},
                                           CountCase{"Item4Of10Missing", 10, 9, 3, 3, false},
                                           CountCase{"UsedPlaceUnreadable", 10, 10, 3, 2, false},
                                           CountCase{"BothShortAfterFlush", 10, 9, 5, 1, true},
                                           CountCase{"NothingDelivered", 4, 0, 2, 0, false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(WriterTest, EmptySectionIs16Bytes) {
    for (const Section section : {Section::Device, Section::Sim}) {
        MemorySink sink;
        {
            BackupFileWriter file(sink);
            file.WriteLeadingTotal(0);
            file.BeginSection(section, 0);
        }
        testing::FileBuilder expected;
        // 4 bytes of total, 8 for the marker's four units and 4 for the count. Both kinds of
        // section have the same size.
        expected.U32(0).Units(section == Section::Device ? kDeviceMarker : kSimMarker).U32(0);
        EXPECT_EQ(sink.bytes(), expected.bytes);
    }
}

TEST(WriterTest, FailedSinkIsReported) {
    // Refuses everything. WriteLeadingTotal gives the test no result to look at, so the failure
    // has to be remembered until Finish reports it.
    struct BrokenSink final : ByteSink {
        bool Write(std::span<const std::uint8_t>) override { return false; }
        bool Overwrite(std::uint64_t, std::span<const std::uint8_t>) override { return false; }
    } sink;
    BackupFileWriter file(sink);
    file.WriteLeadingTotal(0);
    EXPECT_FALSE(file.Finish());
}

}  // namespace
}  // namespace kelvo::backupfile
