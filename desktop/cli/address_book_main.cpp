// kelvo-carddav: the address-book verbs of `kelvo` (books, push, pull),
// which `kelvo` hands over to this helper with the words it was given, so
// that only these verbs load the address-book client (address_book_verbs.h).
// It reads the same command line and says the same as `kelvo` would.
#include <kelvo/base/install_layout.h>

#include <QCoreApplication>
#include <QFile>

#include "program.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::filesystem::path programs = kelvo::base::ProgramFolderOfHelper(
        QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString());
    return kelvo::cli::RunProgram(argc, argv, QFile::decodeName(programs.c_str()));
}
