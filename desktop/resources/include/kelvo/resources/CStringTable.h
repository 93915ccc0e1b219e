#pragma once

// A string table: text id -> text. Read from the readable table format that
// both the program's own table and the language modules use:
//
//   # comment
//   512 WindowCaption "Handwell"
//   614 "first line\nsecond line"
//
// One entry per line: a decimal id, blanks, an optional name (ASCII letters
// and digits, a letter first; the program's own table names every text, and
// TextIds.h is made from those names), blanks, and the text between double
// quotes with the escapes \n, \t, \" and \\. The file is UTF-8.

#include <QByteArray>
#include <QString>
#include <map>
#include <optional>

namespace kelvo::resources {

// The ids a table may hold: the program's fixed texts and the operator
// catalogue, which ends with the last operator of country 63; and the
// program's later texts, in a block of their own above the catalogue's
// texts and packages (the package of text 1727 is 2751).
inline constexpr int kFirstTextId = 512;
inline constexpr int kLastTextId = 1727;
inline constexpr int kFirstOwnTextId = 4096;
inline constexpr int kLastOwnTextId = 8191;
inline constexpr qsizetype kMaxTextLength = 1999;  // the 2,000-character load buffer, less its end

class CStringTable {
public:
    // Parses the table; std::nullopt when a line is malformed (a language
    // module is outside input, so a damaged one is not used at all).
    // Ids outside kFirstTextId..kLastTextId and kFirstOwnTextId..
    // kLastOwnTextId are malformed; a repeated id
    // keeps its last text; texts are cut to kMaxTextLength characters.
    static std::optional<CStringTable> Parse(const QByteArray& source);

    // The text, or an empty string when the table has none.
    QString Text(int id) const;
    bool Contains(int id) const;
    std::size_t Size() const { return m_texts.size(); }
    const std::map<int, QString>& Entries() const { return m_texts; }

private:
    std::map<int, QString> m_texts;
};

}  // namespace kelvo::resources
