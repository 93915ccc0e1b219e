// UTF-16 texts of the device side: conversion to and from UTF-8 (host file
// names, SQLite text, the command line) and the case-insensitive comparison
// the handheld uses for file names, registry names and device paths.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace handheld {

// Invalid sequences become U+FFFD; never fails.
std::string ToUtf8(std::u16string_view text);
std::u16string ToUtf16(std::string_view utf8);

// Simple (one-to-one) upper-case folding for Latin, Greek and Cyrillic letters;
// other code units are kept. Two names are "the same" when their folds match.
std::u16string FoldCase(std::u16string_view text);
bool EqualsNoCase(std::u16string_view a, std::u16string_view b);

// Splits a backslash path (device paths, registry key paths) into its
// names; one leading and one trailing backslash are allowed. Nothing when a
// name is empty or `refused` refuses it.
std::optional<std::vector<std::u16string>> SplitBackslashPath(
    std::u16string_view path, const std::function<bool(std::u16string_view)>& refused = {});

}  // namespace handheld
