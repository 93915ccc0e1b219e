#pragma once

// Numbering of the operator catalogue: countries and their operators are
// named by text ids, and an operator's provisioning package is the "CPF"
// resource whose id is its text id + 1024.

#include <kelvo/base/operator_key.h>
#include <kelvo/resources/TextIds.h>

#include <QString>

namespace kelvo::resources {

inline constexpr int kMaxCountries = kelvo::base::kOperatorCountries;
inline constexpr int kMaxOperatorsPerCountry = kelvo::base::kOperatorsPerCountry;
inline constexpr int kFirstCountryTextId = kTextCountryRussia;
inline constexpr int kFirstOperatorTextId = kTextOperatorBeeLine;
inline constexpr int kPackageIdOffset = 1024;

// Country and operator texts are numbered, not named: language modules
// name countries and operators the program's table does not have.
constexpr TextId CountryTextId(int country) {
    return static_cast<TextId>(kFirstCountryTextId + country);
}
constexpr TextId OperatorTextId(int country, int op) {
    return static_cast<TextId>(kFirstOperatorTextId + 16 * country + op);
}
constexpr int PackageId(int country, int op) {
    return OperatorTextId(country, op) + kPackageIdOffset;
}

// "Item_%d_%d", the tree key of operator (country, op).
QString OperatorKey(int country, int op);

// Reads country and operator back from a key (kelvo::base::ParseOperatorKey).
// False when the key has no such numbers or they are outside the numbering.
bool ParseOperatorKey(const QString& key, int& country, int& op);

}  // namespace kelvo::resources
