#pragma once
// The operator catalogue of the network page: countries and their operators
// as the string table (or a language module) names them, the tree items the
// page hands to its item store, and the reading of the checked key. The main
// window calls LoadOperatorCatalogue and FillOperatorStore once at layout,
// SetButtonEnabled on every tree notification, and ParseSelectionKey when
// "Set" runs the network job.

#include <kelvo/resources/OperatorNumbering.h>
#include <kelvo/resources/Texts.h>

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace kelvo::skin {
class CTreeItemStore;
}

namespace kelvo::app {

inline constexpr int kCountryBitmap = 231;
inline constexpr int kOperatorCheckedBitmap = 232;
inline constexpr int kOperatorUncheckedBitmap = 233;

struct OperatorEntry {
    int country = 0;
    int index = 0;
    QString name;  // as the text holds it (trailing blanks kept)
    QString key;   // "Item_<country>_<index>"
    resources::TextId textId = {};
    int packageId = 0;
};

struct CountryEntry {
    int index = 0;
    QString name;
    std::vector<OperatorEntry> operators;  // at least one
};

using OperatorCatalogue = std::vector<CountryEntry>;

// Text id -> text; LoadText in the program, a table in tests.
using TextSource = std::function<QString(resources::TextId)>;

// Country n exists while its name and its first operator's name are both
// non-empty; the first country without them ends the catalogue. A country's
// operators end at the first empty name, at most 16.
OperatorCatalogue LoadOperatorCatalogue(const TextSource& text = resources::LoadText);

// For each country a header (picture 231 both ways), then for each operator
// its key entered as 0 in the check map and an item "\t" + name with
// pictures 232 (checked) and 233 (unchecked).
void FillOperatorStore(skin::CTreeItemStore& store, const OperatorCatalogue& catalogue);

struct SelectedOperator {
    int country = 0;
    int index = 0;

    friend bool operator==(const SelectedOperator&, const SelectedOperator&) = default;
};

// The decimal numbers after the first and the second underscore of a key.
// nullopt when either is missing or outside the catalogue's numbering, so a
// damaged key can never stand for another operator.
std::optional<SelectedOperator> ParseSelectionKey(const QString& key);

// "CPF" resource id of the operator's provisioning package.
int SelectionPackageId(const SelectedOperator& selected);

// The operator ("TIM") whose completion comes with the user-name notice.
bool NeedsCredentialsNotice(const SelectedOperator& selected);

// "Set" is enabled exactly while an operator is checked.
bool SetButtonEnabled(const QString& checkedKey);

}  // namespace kelvo::app
