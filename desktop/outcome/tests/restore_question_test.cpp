// The restore's question: both sides' counts in their places, as the
// language writes them, and a file name put in as it is.
#include <gtest/gtest.h>
#include <kelvo/outcome/restore_question.h>

namespace kelvo::outcome {
namespace {

TEST(RestoreQuestion, GivesBothSidesCountsAndTheFileAsNamed) {
    struct Case {
        ContactCounts handheld;
        ContactCounts file;
        QString name;
        QString question;
    };
    const Case cases[] = {
        {{312, 40},
         {298, 38},
         QStringLiteral("Mine.cvs"),
         QStringLiteral("The handheld holds 312 contacts and 40 SIM entries. Replace them with "
                        "the 298 contacts and 38 SIM entries of Mine.cvs?")},
        {{0, 0},
         {1, 0},
         QStringLiteral("Before restore 2027-01-04 07-06-44"),
         QStringLiteral("The handheld holds 0 contacts and 0 SIM entries. Replace them with the 1 "
                        "contacts and 0 SIM entries of Before restore 2027-01-04 07-06-44?")},
        {{100'000, 250},
         {12'345, 0},
         QStringLiteral("All"),
         QStringLiteral("The handheld holds 100,000 contacts and 250 SIM entries. Replace them "
                        "with the 12,345 contacts and 0 SIM entries of All?")},
        // A name that looks like a place for a count stays as it is.
        {{1, 2},
         {3, 4},
         QStringLiteral("%1 %5.cvs"),
         QStringLiteral("The handheld holds 1 contacts and 2 SIM entries. Replace them with the 3 "
                        "contacts and 4 SIM entries of %1 %5.cvs?")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RestoreQuestion(c.handheld, c.file, c.name), c.question);
    }
}

}  // namespace
}  // namespace kelvo::outcome
