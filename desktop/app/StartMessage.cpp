/*
 * Writes a StartRequest as one or two text lines and reads it back. Percent-encoding keeps
 * newlines out of the path, so splitting at newlines is exact, and a message of another form is
 * refused whole.
 */
#include "StartMessage.h"

#include <QFile>
#include <QList>

namespace kelvo::app {

namespace {

constexpr char kShowLine[] = "KelvoAssistant show";
constexpr char kFileField[] = "file ";

}  // namespace

QByteArray EncodeStartMessage(const StartRequest& request) {
    QByteArray message = QByteArray(kShowLine) + '\n';
    if (!request.file.isEmpty())
        message += kFileField + QFile::encodeName(request.file).toPercentEncoding() + '\n';
    return message;
}

std::optional<StartRequest> DecodeStartMessage(const QByteArray& message) {
    // A missing final newline means the message was cut short.
    if (message.size() > kMaxStartMessageSize || !message.endsWith('\n')) return std::nullopt;
    const QList<QByteArray> lines = message.chopped(1).split('\n');
    if (lines.front() != kShowLine || lines.size() > 2) return std::nullopt;
    StartRequest request;
    if (lines.size() == 2) {
        const QByteArray& field = lines.back();
        if (!field.startsWith(kFileField)) return std::nullopt;
        // sizeof counts the closing NUL: 6 - 1 = 5, the length of "file ".
        const QByteArray path =
            QByteArray::fromPercentEncoding(field.mid(qsizetype(sizeof kFileField) - 1));
        if (path.isEmpty() || path.contains('\0')) return std::nullopt;
        request.file = QFile::decodeName(path);
    }
    return request;
}

}  // namespace kelvo::app
