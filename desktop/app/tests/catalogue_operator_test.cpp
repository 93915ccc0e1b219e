// The operator catalogue: what the string table (and a language module on
// top of it) yields, the items handed to the tree's store, and the reading of
// a checked key.

#include <gtest/gtest.h>
#include <kelvo/resources/CStringTable.h>
#include <kelvo/resources/Texts.h>
#include <kelvo/skin/CTreeItemStore.h>

#include <map>
#include <string>
#include <vector>

#include "OperatorCatalogue.h"

namespace kelvo::app {
namespace {

// Country names a language module supplies for countries 1 to 10; the
// operators come from the program's own table.
const kelvo::resources::CStringTable& ModuleWithCountries() {
    // The table is static because the function returns a reference to it, and it is parsed once,
    // on the first call. A country's name has the id 640 plus its index, so 641 is country 1 and
    // 650 is country 10. Id 640 is left out, so Russia has to come from the program's own table.
    static const kelvo::resources::CStringTable table = *kelvo::resources::CStringTable::Parse(
        "641 \"Germany\"\n642 \"Italy\"\n643 \"Netherlands\"\n644 \"Spain\"\n645 \"United "
        "Kingdom\"\n"
        "646 \"Belgium\"\n647 \"Denmark\"\n648 \"Finland\"\n649 \"Sweden\"\n650 \"Norway\"\n");
    return table;
}

QString WithModule(int id) {
    // The module is passed along with the program's table, so an id the module lacks is still
    // resolved: 641 gives "Germany" from the module, 704 an operator from the program.
    return kelvo::resources::ResolveText(&ModuleWithCountries(), kelvo::resources::ProgramStrings(),
                                         id);
}

// Builds a text source from a plain map, so a test decides exactly which ids exist. An unknown id
// gives an empty string, which the loader takes as the end of a list. The map is moved into the
// returned function, which therefore does not depend on the caller's copy.
TextSource FromTable(std::map<int, QString> texts) {
    return [texts = std::move(texts)](int id) {
        const auto found = texts.find(id);
        return found == texts.end() ? QString() : found->second;
    };
}

std::vector<QString> NamesOf(const CountryEntry& country) {
    std::vector<QString> names;
    for (const OperatorEntry& op : country.operators) names.push_back(op.name);
    return names;
}

TEST(OperatorCatalogue, ProgramTextsAloneGiveRussiaWithSixOperators) {
    // Called without a source, the loader reads the program's own strings. They hold operators for
    // further countries too, as the next test shows, but without a name for country 1 the load
    // ends after Russia.
    const OperatorCatalogue catalogue = LoadOperatorCatalogue();
    ASSERT_EQ(catalogue.size(), 1u);
    const CountryEntry& russia = catalogue[0];
    EXPECT_EQ(russia.index, 0);
    EXPECT_EQ(russia.name, QStringLiteral("Russia"));
    EXPECT_EQ(
        NamesOf(russia),
        (std::vector<QString>{QStringLiteral("BeeLine"), QStringLiteral("Megafon Moscow"),
                              QStringLiteral("Megafon Moscow Lite"), QStringLiteral("Megafon SPB"),
                              QStringLiteral("MTS Moscow"), QStringLiteral("MTS SPB")}));
    // Both ids run along with the operator's index: index 5 has text 709 and package 1733, which
    // is 1024 higher.
    for (int i = 0; i < 6; ++i) {
        const OperatorEntry& op = russia.operators[static_cast<std::size_t>(i)];
        EXPECT_EQ(op.country, 0);
        EXPECT_EQ(op.index, i);
        EXPECT_EQ(op.key, QStringLiteral("Item_0_%1").arg(i));
        EXPECT_EQ(op.textId, 704 + i);
        EXPECT_EQ(op.packageId, 1728 + i);
    }
}

TEST(OperatorCatalogue, CountryNamesFromAModuleShowAllElevenCountries) {
    struct Expected {
        const char* country;
        std::size_t operators;
        const char* first;
        const char* last;
    };
    // The rows stand in the order of the country index, since the loop uses its counter for both
    // lists. The blank at the end of "Movistar " belongs to the stored text and must not be
    // trimmed.
    const Expected expected[] = {
        {"Russia", 6, "BeeLine", "MTS SPB"},    {"Germany", 4, "E-Plus", "Vodafone Germany"},
        {"Italy", 3, "Vodafone Italy", "TIM"},  {"Netherlands", 5, "KPN", "Vodafone NL"},
        {"Spain", 3, "Movistar ", "Amena"},     {"United Kingdom", 4, "Vodafone UK", "T-Mobile UK"},
        {"Belgium", 2, "Proximus", "Mobistar"}, {"Denmark", 3, "DK Sonofon", "DK Telia"},
        {"Finland", 2, "Elisa", "Sonera"},      {"Sweden", 3, "IQ", "Vodafone"},
        {"Norway", 2, "Netcom", "Telenor"},
    };
    const OperatorCatalogue catalogue = LoadOperatorCatalogue(WithModule);
    // A fatal check, because the loop reads the expected rows by the catalogue's index and would
    // run past them if it were longer.
    ASSERT_EQ(catalogue.size(), std::size(expected));
    for (std::size_t n = 0; n < catalogue.size(); ++n) {
        const CountryEntry& country = catalogue[n];
        SCOPED_TRACE(expected[n].country);
        EXPECT_EQ(country.index, static_cast<int>(n));
        EXPECT_EQ(country.name, QString::fromUtf8(expected[n].country));
        // This too has to be fatal: front and back of an empty operator list are undefined.
        ASSERT_EQ(country.operators.size(), expected[n].operators);
        EXPECT_EQ(country.operators.front().name, QString::fromUtf8(expected[n].first));
        EXPECT_EQ(country.operators.back().name, QString::fromUtf8(expected[n].last));
        for (const OperatorEntry& op : country.operators) {
            // Each country owns a block of 16 text ids starting at 704. Country 10, operator 1
            // gives 704 + 160 + 1 = 865, and its package id is 865 + 1024 = 1889.
            EXPECT_EQ(op.textId, 704 + 16 * country.index + op.index);
            EXPECT_EQ(op.packageId, op.textId + 1024);
            // Every key reads back as the operator it was made for.
            const std::optional<SelectedOperator> parsed = ParseSelectionKey(op.key);
            ASSERT_TRUE(parsed) << op.key.toStdString();
            EXPECT_EQ(*parsed, (SelectedOperator{country.index, op.index}));
            EXPECT_EQ(SelectionPackageId(*parsed), op.packageId);
        }
    }
    // Literal numbers stand beside the formula, so an error shared by formula and code would still
    // show: 704 + 32 + 2 is 738, and 738 + 1024 is 1762.
    const OperatorEntry& tim = catalogue[2].operators[2];
    EXPECT_EQ(tim.key, QStringLiteral("Item_2_2"));
    EXPECT_EQ(tim.packageId, 1762);
    const OperatorEntry& telenor = catalogue[10].operators[1];
    EXPECT_EQ(telenor.key, QStringLiteral("Item_10_1"));
    EXPECT_EQ(telenor.textId, 865);
    EXPECT_EQ(telenor.packageId, 1889);
}

struct EndCase {
    std::string name;
    std::map<int, QString> texts;
    // One number for each loaded country, so the length of the list also states how many countries
    // are expected.
    std::vector<std::size_t> operatorsPerCountry;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class CatalogueEnd : public testing::TestWithParam<EndCase> {};

TEST_P(CatalogueEnd, StopsAtTheFirstEmptyText) {
    const EndCase& c = GetParam();
    const OperatorCatalogue catalogue = LoadOperatorCatalogue(FromTable(c.texts));
    std::vector<std::size_t> counts;
    for (const CountryEntry& country : catalogue) counts.push_back(country.operators.size());
    EXPECT_EQ(counts, c.operatorsPerCountry);
}

// Gives each listed id a non-empty text; ids not listed are gaps. The wording of the texts does
// not matter to these cases.
std::map<int, QString> Texts(std::initializer_list<int> ids) {
    std::map<int, QString> texts;
    for (int id : ids) texts[id] = QStringLiteral("text %1").arg(id);
    return texts;
}

// Ids 704 to 719 fill country 0's block of sixteen, and 720 follows without a gap. Only the limit
// can stop the count at 16, as no empty text does.
std::map<int, QString> SixteenOperatorsAndOneMore() {
    std::map<int, QString> texts = Texts({640});
    for (int id = 704; id <= 720; ++id)  // 720 is country 1's first operator
        texts[id] = QStringLiteral("op %1").arg(id);
    return texts;
}

// A country needs both its name and its first operator, or the load ends there. With 642 absent,
// country 3 is not reached although 643 and 752 exist. With 720 absent, country 1 ends the load
// even though it has 721 and country 2 is complete. Within a country the first gap ends the
// operators: 708 is missing, so 709 is not read and four remain.
INSTANTIATE_TEST_SUITE_P(
    Tables, CatalogueEnd,
    testing::Values(
        EndCase{"Empty", {}, {}}, EndCase{"CountryWithoutOperators", Texts({640}), {}},
        EndCase{"OperatorsWithoutCountry", Texts({704, 705}), {}},
        EndCase{"GapInCountriesHidesLaterOnes", Texts({640, 704, 641, 720, 643, 752}), {1, 1}},
        EndCase{
            "SecondCountryWithoutFirstOperatorEnds", Texts({640, 704, 641, 721, 642, 736}), {1}},
        EndCase{"OperatorsStopAtAGap", Texts({640, 704, 705, 706, 707, 709}), {4}},
        EndCase{"AtMostSixteenOperators", SixteenOperatorsAndOneMore(), {16}},
        EndCase{
            "EmptyTextCountsAsMissing", {{640, QStringLiteral("Russia")}, {704, QString()}}, {}}),
    [](const auto& tested) { return tested.param.name; });

TEST(OperatorCatalogue, SixtyFourCountriesAtMost) {
    std::map<int, QString> texts;
    // The 65th name would have the id 640 + 64 = 704, which is also the first operator's text.
    // That id is filled in any case, so no gap ends the load and the limit of 64 has to.
    for (int n = 0; n < 65; ++n) {
        texts[640 + n] = QStringLiteral("country %1").arg(n);
        texts[704 + 16 * n] = QStringLiteral("operator of %1").arg(n);
    }
    const OperatorCatalogue catalogue = LoadOperatorCatalogue(FromTable(texts));
    ASSERT_EQ(catalogue.size(), 64u);
    // The last country has index 63: 704 + 16 * 63 = 1712, and 1712 + 1024 = 2736.
    EXPECT_EQ(catalogue.back().operators.front().textId, 1712);
    EXPECT_EQ(catalogue.back().operators.front().packageId, 2736);
}

TEST(FillOperatorStore, AddsHeadersAndUncheckedOperatorsInOrder) {
    const OperatorCatalogue catalogue = LoadOperatorCatalogue(WithModule);
    kelvo::skin::CTreeItemStore store;
    FillOperatorStore(store, catalogue);

    const int countryPicture = store.ImageIndex(kCountryBitmap);
    const int checkedPicture = store.ImageIndex(kOperatorCheckedBitmap);
    const int uncheckedPicture = store.ImageIndex(kOperatorUncheckedBitmap);
    // The three pictures must be found before they are compared below; otherwise two missing ones
    // would both be -1 and the comparisons would pass without meaning.
    ASSERT_NE(countryPicture, -1);
    ASSERT_NE(checkedPicture, -1);
    ASSERT_NE(uncheckedPicture, -1);
    EXPECT_NE(checkedPicture, uncheckedPicture);

    // The store keeps one flat list: a header, its operators, then the next header. This counter
    // walks along it while the loops go through the catalogue, so a missing or misplaced item
    // shows at once.
    std::size_t next = 0;
    std::size_t operators = 0;
    const auto& items = store.Items();
    for (const CountryEntry& country : catalogue) {
        ASSERT_LT(next, items.size());
        const kelvo::skin::CheckTreeItem& header = *items[next++];
        EXPECT_EQ(header.m_strText, country.name);
        // A header has no key and the same picture for both states, so it cannot be shown as
        // checked. Operators carry a key, a leading tab in their text and two different pictures.
        EXPECT_TRUE(header.m_strKey.isEmpty());
        EXPECT_EQ(header.m_nCheckedImage, countryPicture);
        EXPECT_EQ(header.m_nUncheckedImage, countryPicture);
        for (const OperatorEntry& op : country.operators) {
            ASSERT_LT(next, items.size());
            const kelvo::skin::CheckTreeItem& item = *items[next++];
            EXPECT_EQ(item.m_strText, u'\t' + op.name);
            EXPECT_EQ(item.m_strKey, op.key);
            EXPECT_EQ(item.m_nCheckedImage, checkedPicture);
            EXPECT_EQ(item.m_nUncheckedImage, uncheckedPicture);
            const auto entry = store.m_checkMap.find(op.key);
            ASSERT_NE(entry, store.m_checkMap.end()) << op.key.toStdString();
            // Every operator starts with an entry of 0, meaning unchecked, rather than with no
            // entry at all.
            EXPECT_EQ(entry->second, 0);
            ++operators;
        }
    }
    EXPECT_EQ(next, items.size());
    // Equal sizes prove two things: headers add no entry, and no two operators share a key, as a
    // repeated key would make the map smaller.
    EXPECT_EQ(store.m_checkMap.size(), operators);
    // The sum over the eleven countries: 6 + 4 + 3 + 5 + 3 + 4 + 2 + 3 + 2 + 3 + 2.
    EXPECT_EQ(operators, 37u);
    // "Movistar " keeps its trailing blank.
    EXPECT_EQ(store.m_checkMap.count(QStringLiteral("Item_4_0")), 1u);
}

TEST(FillOperatorStore, AnEmptyCatalogueAddsNothing) {
    kelvo::skin::CTreeItemStore store;
    FillOperatorStore(store, {});
    EXPECT_TRUE(store.Items().empty());
    EXPECT_TRUE(store.m_checkMap.empty());
}

TEST(ParseSelectionKey, ReadsTheNumbersAfterTheUnderscores) {
    struct Case {
        const char* key;
        std::optional<SelectedOperator> expected;
    };
    // The text before the first underscore is not checked, so "Other_5_1" is read like an item
    // key. Leading zeros are accepted and a fourth part is ignored. Countries run from 0 to 63 and
    // operators from 0 to 15. A part that is empty, not a number, negative or too large for an int
    // yields no selection instead of operator 0.
    const Case cases[] = {
        {"Item_0_0", SelectedOperator{0, 0}},
        {"Item_2_2", SelectedOperator{2, 2}},
        {"Item_10_3", SelectedOperator{10, 3}},
        {"Item_63_15", SelectedOperator{63, 15}},
        {"Item_02_03", SelectedOperator{2, 3}},
        {"Item_2_3_4", SelectedOperator{2, 3}},  // the operator part is read as a number
        {"Other_5_1", SelectedOperator{5, 1}},
        {"Item_64_0", std::nullopt},  // beyond the numbering
        {"Item_2_16", std::nullopt},  // that would be country 3's first text
        {"Item_-1_2", std::nullopt},
        {"Item_2", std::nullopt},
        {"Item_2_", std::nullopt},
        {"Item__3", std::nullopt},
        {"Item_x_y", std::nullopt},
        {"Item_99999999999_1", std::nullopt},
        {"Item", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseSelectionKey(QString::fromUtf8(c.key)), c.expected) << c.key;
}

TEST(SelectedOperator, PackageNoticeAndSetRule) {
    EXPECT_EQ(SelectionPackageId({0, 0}), 1728);
    EXPECT_EQ(SelectionPackageId({0, 5}), 1733);
    EXPECT_EQ(SelectionPackageId({2, 2}), 1762);
    // The highest selection: 704 + 16 * 63 + 15 = 1727, plus 1024 gives 2751.
    EXPECT_EQ(SelectionPackageId({63, 15}), 2751);

    EXPECT_TRUE(NeedsCredentialsNotice({2, 2}));
    // The other selections are near misses: one number differs, or, as with country 1 and operator
    // 2, only the operator matches. The notice therefore depends on both numbers together.
    for (const SelectedOperator other : {SelectedOperator{0, 0}, SelectedOperator{2, 1},
                                         SelectedOperator{1, 2}, SelectedOperator{2, 3}})
        EXPECT_FALSE(NeedsCredentialsNotice(other)) << other.country << '_' << other.index;

    // An empty key means that no operator is checked, so there is nothing to set and the button
    // stays disabled.
    EXPECT_FALSE(SetButtonEnabled(QString()));
    EXPECT_TRUE(SetButtonEnabled(QStringLiteral("Item_0_0")));
}

}  // namespace
}  // namespace kelvo::app
