/*
 * Checks the rules of a check tree without building a widget. One group covers turning a flat list
 * of tab-indented texts into levels, shown texts and parents; another covers which pictures an
 * item shows for its entry in the check map. The click tests go through a small driver that runs
 * the two halves of a click in order, with the owner's notification between them, and keeps the
 * map and the checked key from one click to the next. The last test covers cutting a string to a
 * number of UTF-16 units.
 */
#include <gtest/gtest.h>
#include <kelvo/skin/CTreeItemStore.h>
#include <kelvo/skin/CheckTreeRules.h>

#include "QuotedText.h"

using namespace kelvo::skin;
using kelvo::skin::testing::Quoted;

namespace {

struct DepthCase {
    const char* text;
    int depth;
    const char* shown;
};

void PrintTo(const DepthCase& c, std::ostream* os) { *os << Quoted(c.text); }

class TabDepthTable : public ::testing::TestWithParam<DepthCase> {};

TEST_P(TabDepthTable, CountsLeadingTabsOnly) {
    const DepthCase& c = GetParam();
    EXPECT_EQ(TabDepth(QString::fromUtf8(c.text)), c.depth);
    EXPECT_EQ(DisplayText(QString::fromUtf8(c.text)), QString::fromUtf8(c.shown));
}

// Only tabs at the front count and are removed. The tab inside "a\tb" and the space after
// "Movistar" stay in the shown text, and a lone tab gives depth 1 with nothing to show.
INSTANTIATE_TEST_SUITE_P(Texts, TabDepthTable,
                         ::testing::Values(DepthCase{"", 0, ""}, DepthCase{"Russia", 0, "Russia"},
                                           DepthCase{"\tBeeLine", 1, "BeeLine"},
                                           DepthCase{"\t\tDeep", 2, "Deep"},
                                           DepthCase{"a\tb", 0, "a\tb"}, DepthCase{"\t", 1, ""},
                                           DepthCase{"\tMovistar ", 1, "Movistar "}));

// One record per position: parents[i] is the index of an earlier record, or one of the two
// negative-case markers shortened to R and F below.
struct ParentsCase {
    const char* name;
    std::vector<int> depths;
    bool treeHasRoot;
    std::vector<int> parents;
};

void PrintTo(const ParentsCase& c, std::ostream* os) { *os << c.name; }

class TreeParentsTable : public ::testing::TestWithParam<ParentsCase> {};

TEST_P(TreeParentsTable, FollowsDepthRule) {
    const ParentsCase& c = GetParam();
    EXPECT_EQ(TreeParents(c.depths, c.treeHasRoot), c.parents);
}

constexpr int R = kParentRoot;
constexpr int F = kParentFirstRoot;

// A record goes at most one level below the one before it, whatever its tab count. In {0, 2, 2}
// record 1 lands under record 0 at level 1, and record 2, still deeper than that, lands under
// record 1. In {0, 1, 2, 3, 1} the last record climbs back to become a child of record 0. Indented
// records with nothing above them go to the top, or to F when the tree already has a root.
INSTANTIATE_TEST_SUITE_P(
    Records, TreeParentsTable,
    ::testing::Values(ParentsCase{"empty", {}, false, {}},
                      ParentsCase{
                          "countries_and_operators", {0, 1, 1, 0, 1}, false, {R, 0, 0, R, 3}},
                      ParentsCase{"two_tabs_grow_one_level", {0, 2, 2}, false, {R, 0, 1}},
                      ParentsCase{"back_to_top", {0, 1, 2, 0}, false, {R, 0, 1, R}},
                      ParentsCase{"back_one_level", {0, 1, 2, 1}, false, {R, 0, 1, 0}},
                      ParentsCase{"back_several_levels", {0, 1, 2, 3, 1}, false, {R, 0, 1, 2, 0}},
                      ParentsCase{"first_record_indented", {1, 1}, false, {R, R}},
                      ParentsCase{"indented_then_top", {2, 0}, false, {R, R}},
                      ParentsCase{"under_existing_root", {1, 1}, true, {F, F}},
                      ParentsCase{"beside_existing_root", {0, 1}, true, {R, 0}}),
    [](const ::testing::TestParamInfo<ParentsCase>& param) {
        return std::string(param.param.name);
    });

// Sets just the three fields that the picture choice is tested on. An empty key makes the item a
// header.
kelvo::skin::CheckTreeItem Item(const char* key, int checkedImage, int uncheckedImage) {
    kelvo::skin::CheckTreeItem item;
    item.m_strKey = QString::fromUtf8(key);
    item.m_nCheckedImage = checkedImage;
    item.m_nUncheckedImage = uncheckedImage;
    return item;
}

TEST(DisplayImagesFor, CheckableItemShowsItsStateSelectedOrNot) {
    // The value -1 means checked. The 1 and the key with a small "i" are there to show that
    // neither another non-zero value nor a key differing in case counts as checked.
    const std::map<QString, int> map{{QStringLiteral("Item_0_0"), -1},
                                     {QStringLiteral("Item_0_1"), 0},
                                     {QStringLiteral("Item_0_2"), 1},
                                     {QStringLiteral("item_0_3"), -1}};
    // Both halves of the pair are the same picture, so selecting a checkable item does not change
    // its icon: 3 for checked, 4 otherwise.
    EXPECT_EQ(DisplayImagesFor(Item("Item_0_0", 3, 4), map), (DisplayImages{3, 3}));
    EXPECT_EQ(DisplayImagesFor(Item("Item_0_1", 3, 4), map), (DisplayImages{4, 4}));
    EXPECT_EQ(DisplayImagesFor(Item("Item_0_2", 3, 4), map),
              (DisplayImages{4, 4}));  // only -1 is checked
    EXPECT_EQ(DisplayImagesFor(Item("Item_0_3", 3, 4), map),
              (DisplayImages{4, 4}));  // keys are case-sensitive
    EXPECT_EQ(DisplayImagesFor(Item("Missing", 3, 4), map), (DisplayImages{4, 4}));
}

TEST(DisplayImagesFor, HeaderShowsNormalAndSelectedPictures) {
    // Without a key the same two numbers are read as the normal and selected pictures, and the map
    // plays no part. The next line shows that -1 is passed through unchanged.
    EXPECT_EQ(DisplayImagesFor(Item("", 7, 8), {}), (DisplayImages{7, 8}));
    EXPECT_EQ(DisplayImagesFor(Item("", 0, -1), {}), (DisplayImages{0, -1}));
}

// Drives a click through both halves and records what the owner sees when
// it is told.
struct Clicker {
    std::map<QString, int> map;
    QString checkedKey;
    int notifications = 0;
    QString keySeenByOwner;
    std::map<QString, int> mapSeenByOwner;

    // The order matters: the first half updates the checked key before the owner is told, and the
    // second half completes the map afterwards. A click that is not effective skips the
    // notification but still goes through the second half, which must then leave the map alone.
    CheckClick Click(const char* key) {
        const QString itemKey = QString::fromUtf8(key);
        const CheckClick click = BeginCheckClick(map, checkedKey, itemKey);
        if (click.effective) {
            ++notifications;
            keySeenByOwner = checkedKey;
            mapSeenByOwner = map;
        }
        FinishCheckClick(map, itemKey, click);
        return click;
    }
    int At(const char* key) const {
        const auto found = map.find(QString::fromUtf8(key));
        // 99 marks a key with no entry, as it differs from both the checked value -1 and the
        // unchecked value 0.
        return found == map.end() ? 99 : found->second;
    }
};

TEST(CheckClick, CheckingAnotherUnchecksThePrevious) {
    Clicker c;
    c.map = {{QStringLiteral("A"), 0}, {QStringLiteral("B"), 0}};
    const CheckClick first = c.Click("A");
    EXPECT_TRUE(first.effective);
    EXPECT_FALSE(first.wasChecked);
    EXPECT_TRUE(first.previousKey.isEmpty());
    EXPECT_EQ(c.checkedKey, QStringLiteral("A"));
    EXPECT_EQ(c.At("A"), -1);

    const CheckClick second = c.Click("B");
    EXPECT_EQ(second.previousKey, QStringLiteral("A"));
    EXPECT_EQ(c.At("A"), 0);
    EXPECT_EQ(c.At("B"), -1);
    EXPECT_EQ(c.checkedKey, QStringLiteral("B"));
    EXPECT_EQ(c.notifications, 2);
    // When told, the owner already reads B as checked key.
    EXPECT_EQ(c.keySeenByOwner, QStringLiteral("B"));
    // The previous item is already unchecked in the map at the moment of the call, so the owner
    // never sees A still ticked beside the new key B.
    EXPECT_EQ(c.mapSeenByOwner.at(QStringLiteral("A")), 0);
}

TEST(CheckClick, ClickingTheCheckedItemUnchecksIt) {
    Clicker c;
    c.map = {{QStringLiteral("A"), 0}};
    c.Click("A");
    const CheckClick again = c.Click("A");
    EXPECT_TRUE(again.wasChecked);
    // Unchecking the checked item itself reports no previous key, since no other item had to be
    // changed.
    EXPECT_TRUE(again.previousKey.isEmpty());
    EXPECT_TRUE(c.checkedKey.isEmpty());
    EXPECT_TRUE(c.keySeenByOwner.isEmpty());
    EXPECT_EQ(c.At("A"), 0);
    EXPECT_EQ(c.notifications, 2);
}

TEST(CheckClick, HeaderChangesNothing) {
    Clicker c;
    c.map = {{QStringLiteral("A"), 0}};
    c.Click("A");
    const auto before = c.map;
    const CheckClick header = c.Click("");
    EXPECT_FALSE(header.effective);
    EXPECT_EQ(c.map, before);
    EXPECT_EQ(c.checkedKey, QStringLiteral("A"));
    // The single notification comes from the click on A; the header click adds none.
    EXPECT_EQ(c.notifications, 1);
}

TEST(CheckClick, KeyWithoutEntryCountsAsUncheckedAndGetsOne) {
    Clicker c;
    // The map starts empty here, so the click has to create the entry as well as check it.
    c.Click("New");
    EXPECT_EQ(c.At("New"), -1);
    EXPECT_EQ(c.checkedKey, QStringLiteral("New"));
}

TEST(CheckClick, AtMostOneCheckedAfterAnySequence) {
    Clicker c;
    const char* keys[] = {"A", "B", "C"};
    for (const char* k : keys) c.map[QString::fromUtf8(k)] = 0;
    // The sequence mixes moving the tick (A to B), removing it (B, B) and a header click that must
    // leave A ticked before the next click on A removes it.
    const char* sequence[] = {"A", "B", "B", "C", "A", "", "A", "C", "C", "B"};
    for (const char* k : sequence) {
        c.Click(k);
        int checked = 0;
        for (const auto& [key, value] : c.map)
            if (value == -1) {
                ++checked;
                EXPECT_EQ(key, c.checkedKey);
            }
        // An empty checked key must go with no -1 in the map, and a filled one with exactly one,
        // so the key and the map cannot drift apart.
        EXPECT_EQ(checked, c.checkedKey.isEmpty() ? 0 : 1) << k;
    }
}

TEST(TruncateUnits, KeepsSurrogatePairsWhole) {
    EXPECT_EQ(TruncateUnits(QStringLiteral("abc"), 5), QStringLiteral("abc"));
    EXPECT_EQ(TruncateUnits(QStringLiteral("abcdef"), 3), QStringLiteral("abc"));
    const QString pair = QString::fromUtf8(
        "ab\xF0\x9F\x98\x80"
        "c");  // a b [hi lo] c
    // A cut at 3 would fall between the two halves of the pair, so the result is one unit shorter
    // than allowed. A limit of 4 takes in the whole pair.
    EXPECT_EQ(TruncateUnits(pair, 3), QStringLiteral("ab"));
    EXPECT_EQ(TruncateUnits(pair, 4), pair.left(4));
}

}  // namespace
