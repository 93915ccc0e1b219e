#include <kelvo/resources/OperatorNumbering.h>

#include <QByteArray>
#include <cstddef>
#include <optional>
#include <string_view>

namespace kelvo::resources {

QString OperatorKey(int country, int op) {
    return QStringLiteral("Item_%1_%2").arg(country).arg(op);
}

bool ParseOperatorKey(const QString& key, int& country, int& op) {
    // Only ASCII digits and underscores count, so the key's Latin-1 bytes read as its characters
    // do.
    const QByteArray bytes = key.toLatin1();
    const std::optional<kelvo::base::OperatorNumbers> numbers = kelvo::base::ParseOperatorKey(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (!numbers) return false;
    country = numbers->country;
    op = numbers->op;
    return true;
}

}  // namespace kelvo::resources
