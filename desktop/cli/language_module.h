// The windows' language for `kelvo`: the desktop program's language module
// for the user's language, from the folder both programs are installed in,
// is the text module while `kelvo` runs.
#pragma once

#include <QString>

namespace kelvo::cli {

class ScopedLanguageModule {
public:
    // Loads the module that belongs to the programs in `programFolder`
    // (`kelvo`'s); without one the program's own texts are used.
    explicit ScopedLanguageModule(const QString& programFolder);
    // Gives the text module back to the program itself and frees the module.
    ~ScopedLanguageModule();
    ScopedLanguageModule(const ScopedLanguageModule&) = delete;
    ScopedLanguageModule& operator=(const ScopedLanguageModule&) = delete;

private:
    bool loaded_ = false;
};

}  // namespace kelvo::cli
