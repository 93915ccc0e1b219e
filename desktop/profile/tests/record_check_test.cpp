// The rule before a restore: a file with a record goes only as written, a
// file without one as before; a damaged record counts as none.
#include <gtest/gtest.h>
#include <kelvo/profile/RecordCheck.h>

namespace kelvo::profile {
namespace {

const std::string kDigest = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";
// Differs from kDigest in the last digit only, so a comparison that stopped early would take the
// two for equal.
const std::string kOtherDigest = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a09";

// Runs each case through ParseRecord and GateRestore together, since a damaged record shows its
// effect only in the gate's answer.
TEST(RecordCheck, AFileGoesOnlyAsItsRecordSays) {
    struct Case {
        const char* name;
        std::string size, sha256, written;  // the record's texts in the profile
        // When false, ParseRecord is not called and the gate gets an empty record, as for a file
        // the profile does not know.
        bool recorded;
        std::optional<MeasuredFile> now;
        RestoreGate expected;
    };
    const MeasuredFile same{120, kDigest};
    // The damaged records are paired with a file of size 121 and another digest. Had ParseRecord
    // let such a record through, the gate would refuse the file, so Go shows that the record was
    // dropped. The case without a time works the other way round: 121 against 120 must be refused,
    // which shows that the record still counts.
    for (const Case& c : {
             Case{"recorded and the same", "120", kDigest, "1798191000", true, same,
                  RestoreGate::Go},
             Case{"recorded, one byte changed", "120", kDigest, "1798191000", true,
                  MeasuredFile{120, kOtherDigest}, RestoreGate::Refuse},
             Case{"recorded, size differs", "120", kDigest, "1798191000", true,
                  MeasuredFile{119, kDigest}, RestoreGate::Refuse},
             Case{"recorded, no longer readable", "120", kDigest, "1798191000", true, std::nullopt,
                  RestoreGate::Refuse},
             Case{"recorded without a time", "120", kDigest, "", true, MeasuredFile{121, kDigest},
                  RestoreGate::Refuse},
             Case{"no record", "", "", "", false, same, RestoreGate::Go},
             Case{"damaged size", "12x", kDigest, "1798191000", true,
                  MeasuredFile{121, kOtherDigest}, RestoreGate::Go},
             Case{"negative size", "-1", kDigest, "1798191000", true,
                  MeasuredFile{121, kOtherDigest}, RestoreGate::Go},
             Case{"digest cut short", "120", kDigest.substr(0, 63), "1798191000", true,
                  MeasuredFile{121, kOtherDigest}, RestoreGate::Go},
             Case{"digest not hex", "120", std::string(64, 'g'), "1798191000", true,
                  MeasuredFile{121, kOtherDigest}, RestoreGate::Go},
         }) {
        SCOPED_TRACE(c.name);
        const std::optional<RecordedFile> record =
            c.recorded ? ParseRecord(c.size, c.sha256, c.written) : std::nullopt;
        EXPECT_EQ(GateRestore(record, c.now), c.expected);
    }
}

TEST(RecordCheck, ARecordWithoutATimeStillReads) {
    struct Case {
        const char* written;
        std::optional<std::int64_t> expected;
    };
    // An empty text and a word both have to end as no time, while size and digest are still read.
    for (const Case& c : {Case{"1798191000", 1798191000}, Case{"", std::nullopt},
                          Case{"yesterday", std::nullopt}}) {
        SCOPED_TRACE(c.written);
        const std::optional<RecordedFile> record = ParseRecord("120", kDigest, c.written);
        // Stops the test here if parsing failed, because the lines below dereference the record.
        ASSERT_TRUE(record.has_value());
        EXPECT_EQ(record->size, 120);
        EXPECT_EQ(record->written, c.expected);
    }
}

}  // namespace
}  // namespace kelvo::profile
