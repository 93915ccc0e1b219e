// The main window's geometry without widgets: text measures and where the
// layout puts every control for given text sizes.

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>

#include "MainDialogLayout.h"
#include "MeasureText.h"

namespace kelvo::app {
namespace {

// One measured text and the height its wrapped form must have. The extent is the text laid out on
// a single line, so its cy is the height of one row.
struct WrapCase {
    std::string name;
    TextExtent extent;
    int expectedHeight;
};

// GoogleTest finds this by argument-dependent lookup and names a failing case with it; without it
// the struct would be printed as raw bytes.
void PrintTo(const WrapCase& c, std::ostream* out) { *out << c.name; }

class WrappedMeasure : public ::testing::TestWithParam<WrapCase> {};

// The height is the started rows plus one spare, times the row height. The cases at 364 and 365
// pin the wrap width: 364 fills one row, so (1 + 1) * 16 = 32, and 365 starts a second, so (2 + 1)
// * 16 = 48. At 800 three rows are started, giving (3 + 1) * 19 = 76, and an empty text keeps only
// the spare row, 16.
TEST_P(WrappedMeasure, CountsStartedRowsPlusOneSpare) {
    const WrapCase& c = GetParam();
    const TextSize size = WrappedSize(c.extent, kPageTextWrap);
    EXPECT_EQ(size.cy, c.expectedHeight);
    EXPECT_EQ(size.cx, c.extent.cx) << "the wrapped measure keeps the width";
}

INSTANTIATE_TEST_SUITE_P(Texts, WrappedMeasure,
                         ::testing::Values(WrapCase{"Empty", {0, 16}, 16},
                                           WrapCase{"Short", {100, 16}, 32},
                                           WrapCase{"ExactlyOneWidth", {364, 16}, 32},
                                           WrapCase{"OnePixelOver", {365, 16}, 48},
                                           WrapCase{"ExactlyTwoWidths", {728, 16}, 48},
                                           WrapCase{"TallerRows", {800, 19}, 76}),
                         [](const auto& param) { return param.param.name; });

// The margins are added whatever the text, so an empty label still measures 6 by 20.
TEST(OneLineMeasure, AddsSixAndFourPixels) {
    EXPECT_EQ(OneLineSize({40, 16}), (TextSize{46, 20}));
    EXPECT_EQ(OneLineSize({0, 16}), (TextSize{6, 20}));
}

// The starting size is arbitrary but not zero, so both a reset and a measured result would show
// up.
TEST(MeasureTextInControl, WithoutControlLeavesTheSizeAlone) {
    TextSize size{7, 9};
    MeasureText(nullptr, size, QStringLiteral("anything"), kPageTextWrap);
    EXPECT_EQ(size, (TextSize{7, 9}));
}

// Text sizes as MeasureText gives them: page texts wrapped, labels one-line.
MainLayoutInput SampleInput() {
    // Heights agree with the measures above for rows of 16: 700 wide starts two rows, (2 + 1) * 16
    // = 48, and 900 starts three, (3 + 1) * 16 = 64. Change width and height together, or the
    // sample stops being one that measuring could give.
    MainLayoutInput in;
    in.backupDescription = {700, 48};
    in.deviceCheck = {200, 32};
    in.simCheck = {220, 32};
    in.backupCaption = {150, 32};
    in.nameLabel = {50, 20};
    in.locationLabel = {80, 20};
    in.restoreDescription = {900, 64};
    in.restoreNotice = {400, 48};
    in.restoreCaption = {160, 32};
    in.networkDescription = {500, 48};
    in.operatorCaption = {210, 32};
    return in;
}

// EXPECT_NE does not stop the helper, so a missing id must not be dereferenced; the zero rectangle
// then fails the caller's comparison as well, and the other controls are still checked.
PixelRect At(const MainLayout& layout, int id) {
    const auto found = layout.find(id);
    EXPECT_NE(found, layout.end()) << "no place for control " << id;
    return found != layout.end() ? found->second : PixelRect{};
}

// The page buttons touch: 27 + 110 = 137, 137 + 110 = 247, and the version text starts where the
// last one ends, at 357. Action buttons and titles have one rectangle for all three pages, which
// works only while a single page is shown.
TEST(MainLayout, SharedPartsStandWhereTheWindowDrawsThem) {
    const MainLayout layout = ComputeMainLayout(SampleInput());
    EXPECT_EQ(At(layout, MainId::BackupPageButton), (PixelRect{2, 27, 217, 110}));
    EXPECT_EQ(At(layout, MainId::RestorePageButton), (PixelRect{2, 137, 217, 110}));
    EXPECT_EQ(At(layout, MainId::NetworkPageButton), (PixelRect{2, 247, 217, 110}));
    EXPECT_EQ(At(layout, MainId::Version), (PixelRect{5, 357, 211, 107}));
    for (const int id : {MainId::Backup, MainId::Restore, MainId::Set}) {
        EXPECT_EQ(At(layout, id), (PixelRect{509, 424, 93, 30})) << id;
    }
    for (const int id : {MainId::BackupTitle, MainId::RestoreTitle, MainId::NetworkTitle}) {
        EXPECT_EQ(At(layout, id), (PixelRect{224, 27, 400, 45})) << id;
    }
}

TEST(MainLayout, BackupPageStacksItsTextsWithTheirGaps) {
    const MainLayout layout = ComputeMainLayout(SampleInput());
    EXPECT_EQ(At(layout, MainId::BackupDescription), (PixelRect{246, 78, 366, 48}));
    EXPECT_EQ(At(layout, MainId::DeviceCheck), (PixelRect{246, 146, 366, 32}));    // 78 + 48 + 20
    EXPECT_EQ(At(layout, MainId::SimCheck), (PixelRect{246, 193, 366, 32}));       // + 32 + 15
    EXPECT_EQ(At(layout, MainId::BackupCaption), (PixelRect{246, 255, 366, 32}));  // + 32 + 30
    // Labels as wide as the wider one plus 2; edits fill the rest of 295.
    EXPECT_EQ(At(layout, MainId::NameLabel), (PixelRect{230, 307, 82, 20}));  // + 32 + 20
    // The wider label is 80, so the label column is 82, the edit starts at 230 + 82 = 312 and is
    // 295 - 82 = 213 wide.
    EXPECT_EQ(At(layout, MainId::NameEdit), (PixelRect{312, 307, 213, 20}));
    EXPECT_EQ(At(layout, MainId::LocationLabel), (PixelRect{230, 357, 82, 20}));  // + 20 + 30
    EXPECT_EQ(At(layout, MainId::LocationEdit), (PixelRect{312, 357, 213, 20}));
    EXPECT_EQ(At(layout, MainId::Change), (PixelRect{535, 352, 93, 30}));  // centred on the row
}

// An odd difference between button and row height is needed to see the rounding. The offset is
// checked against the row's own y, so the test does not depend on where that row lands.
TEST(MainLayout, ChangeButtonCentringTruncatesTowardZero) {
    MainLayoutInput in = SampleInput();
    in.locationLabel = {80, 21};
    const MainLayout layout = ComputeMainLayout(in);
    const PixelRect row = At(layout, MainId::LocationEdit);
    EXPECT_EQ(row.height, 21);
    EXPECT_EQ(At(layout, MainId::Change).y, row.y - 4);  // (30 - 21) / 2 = 4
    EXPECT_EQ(At(layout, MainId::NameLabel).height, 21)
        << "both rows take the location label's height";
}

// Both columns are stacked from different texts yet must meet at 410. On the restore page the list
// ends at 227 + 125 = 352, the details start 4 lower and run to 390, and the contacts button adds
// 20. On the network page the tree takes what is left, 410 - 183 = 227.
TEST(MainLayout, ListAndTreeEndAtTheSameBottomEdge) {
    const MainLayout layout = ComputeMainLayout(SampleInput());
    EXPECT_EQ(At(layout, MainId::RestoreDescription), (PixelRect{246, 78, 366, 64}));
    EXPECT_EQ(At(layout, MainId::RestoreNotice), (PixelRect{246, 142, 366, 48}));  // no gap
    EXPECT_EQ(At(layout, MainId::RestoreCaption), (PixelRect{246, 190, 366, 32}));
    // The list ends above what the chosen backup holds and "Show Contacts...".
    EXPECT_EQ(At(layout, MainId::RestoreList), (PixelRect{246, 227, 285, 125}));
    EXPECT_EQ(At(layout, MainId::RestoreDetails), (PixelRect{246, 356, 366, 34}));
    EXPECT_EQ(At(layout, MainId::ShowContacts), (PixelRect{246, 390, 285, 20}));
    EXPECT_EQ(At(layout, MainId::Add), (PixelRect{536, 227, 93, 30}));

    EXPECT_EQ(At(layout, MainId::NetworkDescription), (PixelRect{246, 78, 366, 48}));
    EXPECT_EQ(At(layout, MainId::OperatorCaption), (PixelRect{246, 146, 366, 32}));  // 20 below
    EXPECT_EQ(At(layout, MainId::OperatorTree), (PixelRect{246, 183, 368, 227}));

    for (const int id : {MainId::ShowContacts, MainId::OperatorTree}) {
        const PixelRect r = At(layout, id);
        EXPECT_EQ(r.y + r.height, 410) << id;
    }
}

// A failed insert shows a control listed twice, and the total of 26 shows one lost or added, so a
// new page control needs its page's count raised here.
TEST(MainPages, EveryPageControlBelongsToExactlyOnePage) {
    std::set<int> seen;
    for (const int page : {PageBackup, PageRestore, PageNetwork}) {
        for (const int id : PageControls(page)) {
            EXPECT_TRUE(seen.insert(id).second) << id << " is on two pages";
            EXPECT_EQ(PageOf(id), page);
        }
    }
    EXPECT_EQ(seen.size(), 12u + 9u + 5u);
    for (const int shared : {MainId::BackupPageButton, MainId::RestorePageButton,
                             MainId::NetworkPageButton, MainId::Version}) {
        EXPECT_EQ(PageOf(shared), -1) << shared;
    }
    // The action buttons share one place, so each must belong to its own page.
    EXPECT_EQ(PageOf(MainId::Backup), PageBackup);
    EXPECT_EQ(PageOf(MainId::Restore), PageRestore);
    EXPECT_EQ(PageOf(MainId::Set), PageNetwork);
}

}  // namespace
}  // namespace kelvo::app
