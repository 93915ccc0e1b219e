#include <resources/OperatorCatalogue.h>

QString OperatorKey(int country, int op) { return QStringLiteral("Item_%1_%2").arg(country).arg(op); }

namespace {

// The decimal number at the start of text; false when there is none.
bool LeadingNumber(QStringView text, int& value)
{
    qsizetype digits = 0;
    while (digits < text.size() && digits < 9 && text[digits] >= u'0' && text[digits] <= u'9')
        ++digits;
    if (digits == 0)
        return false;
    value = text.left(digits).toInt();
    return true;
}

} // namespace

bool ParseOperatorKey(const QString& key, int& country, int& op)
{
    const qsizetype first = key.indexOf(u'_');
    if (first < 0)
        return false;
    const qsizetype second = key.indexOf(u'_', first + 1);
    if (second < 0)
        return false;
    return LeadingNumber(QStringView(key).mid(first + 1, second - first - 1), country)
        && LeadingNumber(QStringView(key).mid(second + 1), op);
}
