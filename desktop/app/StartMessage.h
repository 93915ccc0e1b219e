#pragma once

// What a second start of the program hands the running copy: "show your
// window", and the backup file it was started with, if any. The bytes on
// the local socket between the two copies.

#include <QByteArray>
#include <optional>

#include "StartLine.h"

namespace kelvo::app {

// Longest message taken; a path is far shorter.
inline constexpr qsizetype kMaxStartMessageSize = 64 * 1024;

// "KelvoAssistant show\n", then "file PATH\n" with the path's bytes
// percent-encoded, so that any file name (a newline in it too) survives.
QByteArray EncodeStartMessage(const StartRequest& request);

// The request of a whole message; nullopt for anything else.
std::optional<StartRequest> DecodeStartMessage(const QByteArray& message);

}  // namespace kelvo::app
