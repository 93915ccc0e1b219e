/*
 * Compares two optional JSON lists entry by entry and in order, and writes the first differing
 * pair as compact JSON into the assertion message.
 */
#include "JsonCompare.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace kelvo::sessions {

namespace {

std::string Compact(const QJsonValue& value) {
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact).toStdString();
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact).toStdString();
    // A document's top level holds an array or an object, so a plain value is wrapped: 5 prints as
    // [5].
    return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).toStdString();
}

}  // namespace

::testing::AssertionResult SameJson(const std::optional<QJsonArray>& actual,
                                    const std::optional<QJsonArray>& expected) {
    // Two unreadable lists do not count as equal.
    if (!actual || !expected)
        return ::testing::AssertionFailure()
               << (actual ? "the expected list" : "the actual list") << " could not be read";
    for (qsizetype i = 0; i < std::min(actual->size(), expected->size()); ++i) {
        if (actual->at(i) != expected->at(i))
            return ::testing::AssertionFailure()
                   << "first difference at [" << i << "]:\n  actual   " << Compact(actual->at(i))
                   << "\n  expected " << Compact(expected->at(i));
    }
    // Reached when the shared entries agree: 2 entries against 3 fail here, by length.
    if (actual->size() != expected->size())
        return ::testing::AssertionFailure()
               << actual->size() << " entries instead of " << expected->size();
    return ::testing::AssertionSuccess();
}

}  // namespace kelvo::sessions
