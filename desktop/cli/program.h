// The command line of `kelvo`, which its helper kelvo-carddav shares: the
// program's help, the global flags, the verbs linked into the program, and
// the run of the verb given.
#pragma once

#include <QString>

namespace kelvo::cli {

// Reads the command line and runs its verb (needs the QCoreApplication);
// the program's exit code. `programFolder` is `kelvo`'s folder, where the
// language modules belong.
int RunProgram(int argc, char** argv, const QString& programFolder);

}  // namespace kelvo::cli
