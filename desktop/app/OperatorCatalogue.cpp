/*
 * Turns numbered texts into countries with their operators, lists them in the tree's item store,
 * and turns a checked key back into numbers. The country and operator numbers given while loading
 * are carried in each key, so ParseSelectionKey recovers the pair from which the package id is
 * worked out. SetButtonEnabled only tests for an empty key and does not parse it.
 */
#include "OperatorCatalogue.h"

#include <kelvo/skin/CTreeItemStore.h>

namespace kelvo::app {

OperatorCatalogue LoadOperatorCatalogue(const TextSource& text) {
    OperatorCatalogue catalogue;
    for (int n = 0; n < resources::kMaxCountries; ++n) {
        const QString country = text(resources::CountryTextId(n));
        // Testing operator 0 here as well keeps a country without operators out of the catalogue.
        if (country.isEmpty() || text(resources::OperatorTextId(n, 0)).isEmpty()) break;
        CountryEntry entry{n, country, {}};
        for (int i = 0; i < resources::kMaxOperatorsPerCountry; ++i) {
            QString name = text(resources::OperatorTextId(n, i));
            if (name.isEmpty()) break;
            entry.operators.push_back({n, i, std::move(name), resources::OperatorKey(n, i),
                                       resources::OperatorTextId(n, i),
                                       resources::PackageId(n, i)});
        }
        catalogue.push_back(std::move(entry));
    }
    return catalogue;
}

// Nothing is cleared first, so the store should be empty on entry. Each header must come directly
// before its own operators.
void FillOperatorStore(skin::CTreeItemStore& store, const OperatorCatalogue& catalogue) {
    for (const CountryEntry& country : catalogue) {
        store.AddItem(country.name, kCountryBitmap, kCountryBitmap);
        for (const OperatorEntry& op : country.operators) {
            store.m_checkMap[op.key] = 0;
            store.AddItem(op.key, QStringLiteral("\t") + op.name, kOperatorCheckedBitmap,
                          kOperatorUncheckedBitmap);
        }
    }
}

std::optional<SelectedOperator> ParseSelectionKey(const QString& key) {
    int country = 0;
    int index = 0;
    if (!resources::ParseOperatorKey(key, country, index)) return std::nullopt;
    return SelectedOperator{country, index};
}

int SelectionPackageId(const SelectedOperator& selected) {
    return resources::PackageId(selected.country, selected.index);
}

// Both numbers count from 0, so this is the third operator of the third country, key "Item_2_2".
bool NeedsCredentialsNotice(const SelectedOperator& selected) {
    return selected.country == 2 && selected.index == 2;
}

bool SetButtonEnabled(const QString& checkedKey) { return !checkedKey.isEmpty(); }

}  // namespace kelvo::app
