#include <kelvo/resources/CStringTable.h>

#include <QStringDecoder>
#include <QStringList>

namespace kelvo::resources {

namespace {

bool IsBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\r'; }
bool IsNameStart(QChar c) { return c.unicode() < 128 && c.isLetter(); }
bool IsNamePart(QChar c) { return c.unicode() < 128 && c.isLetterOrNumber(); }

// One "id "text"" line; false when it is malformed.
bool ParseEntry(QStringView line, int& id, QString& text) {
    qsizetype pos = 0;
    const qsizetype end = line.size();
    long long value = 0;
    const qsizetype digitsStart = pos;
    while (pos < end && line[pos].isDigit() && line[pos].unicode() < 128) {
        value = value * 10 + (line[pos].unicode() - u'0');
        if (value > kLastOwnTextId) return false;
        ++pos;
    }
    if (pos == digitsStart || value < kFirstTextId) return false;
    if (value > kLastTextId && value < kFirstOwnTextId) return false;
    id = static_cast<int>(value);

    const qsizetype blanksStart = pos;
    while (pos < end && IsBlank(line[pos])) ++pos;
    if (pos == blanksStart || pos >= end) return false;
    // The program's table names each text for the code (TextIds.h); the
    // name is not part of the text.
    if (IsNameStart(line[pos])) {
        while (pos < end && IsNamePart(line[pos])) ++pos;
        const qsizetype nameEnd = pos;
        while (pos < end && IsBlank(line[pos])) ++pos;
        if (pos == nameEnd) return false;
    }
    if (pos >= end || line[pos] != u'"') return false;
    ++pos;

    text.clear();
    bool closed = false;
    while (pos < end) {
        const QChar c = line[pos++];
        if (c == u'"') {
            closed = true;
            break;
        }
        if (c != u'\\') {
            text.append(c);
            continue;
        }
        if (pos >= end) return false;
        const QChar escaped = line[pos++];
        if (escaped == u'n')
            text.append(u'\n');
        else if (escaped == u't')
            text.append(u'\t');
        else if (escaped == u'"' || escaped == u'\\')
            text.append(escaped);
        else
            return false;
    }
    if (!closed) return false;
    while (pos < end && IsBlank(line[pos])) ++pos;
    if (pos != end) return false;
    if (text.size() > kMaxTextLength) text.truncate(kMaxTextLength);
    return true;
}

}  // namespace

std::optional<CStringTable> CStringTable::Parse(const QByteArray& source) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder(source);
    // Decoding happens when the result becomes a QString, so the error state means something only
    // from here on.
    if (decoder.hasError()) return std::nullopt;

    CStringTable table;
    const QStringList lines = decoded.split(u'\n');
    for (const QString& rawLine : lines) {
        QStringView line(rawLine);
        while (!line.isEmpty() && IsBlank(line.front())) line = line.mid(1);
        while (!line.isEmpty() && IsBlank(line.back())) line.chop(1);
        // This also skips the empty piece that split leaves after a final line break.
        if (line.isEmpty() || line.front() == u'#') continue;
        int id = 0;
        QString text;
        if (!ParseEntry(line, id, text)) return std::nullopt;
        table.m_texts[id] = text;
    }
    return table;
}

QString CStringTable::Text(int id) const {
    const auto it = m_texts.find(id);
    return it == m_texts.end() ? QString() : it->second;
}

bool CStringTable::Contains(int id) const { return m_texts.count(id) != 0; }

}  // namespace kelvo::resources
