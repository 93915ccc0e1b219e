/*
 * Prints a JSON object or array through Say in compact form, which holds no line breaks between
 * elements.
 */
#include "json_output.h"

#include <QJsonDocument>

#include "console.h"

namespace kelvo::cli {

void SayJson(const QJsonObject& object) {
    Say(QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString());
}

void SayJson(const QJsonArray& array) {
    Say(QJsonDocument(array).toJson(QJsonDocument::Compact).toStdString());
}

}  // namespace kelvo::cli
