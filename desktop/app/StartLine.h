#pragma once

// The command line of the desktop program, `KelvoAssistant [FILE.cvs]`:
// the same parser and help layout as `kelvo`, and --help and --version
// answered before any window system is touched.

#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace kelvo::app {

struct StartRequest {
    QString file;  // a backup file to restore from, absolute; empty when none was given
};

// True when the words ask for --help or --version: answered from
// ReadStartLine before the QApplication is made, so no display is needed.
bool AsksForHelpOrVersion(const std::vector<std::string>& words);

// Reads the words after the program's name (Qt's own options already
// taken out). Empty: go on with `request` filled; otherwise the exit code,
// the help, the version or the one-line fault already written.
std::optional<int> ReadStartLine(const std::vector<std::string>& words, StartRequest& request);

}  // namespace kelvo::app
