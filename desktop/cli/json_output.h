// What --json prints: one JSON document on a line of standard output.
#pragma once

#include <QJsonArray>
#include <QJsonObject>

namespace kelvo::cli {

void SayJson(const QJsonObject& object);
void SayJson(const QJsonArray& array);

}  // namespace kelvo::cli
