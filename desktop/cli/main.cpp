// kelvo: back up, restore and set up a handheld from the command line.
// Each verb lives in its own verb_<name>.cpp and registers itself (see
// session.h and <kelvo/verbs/command_line.h>); program.cpp reads the line.
#include <QCoreApplication>

#include "program.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return kelvo::cli::RunProgram(argc, argv, QCoreApplication::applicationDirPath());
}
