#pragma once
// Comparing what `handheld ... --json` gave, with a readable report of the
// first difference (the index and both values) when they differ.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <optional>

namespace kelvo::sessions {

::testing::AssertionResult SameJson(const std::optional<QJsonArray>& actual,
                                    const std::optional<QJsonArray>& expected);

}  // namespace kelvo::sessions
