#pragma once

// A language module: a binary Qt resource file of the program's data
// ("KelvoAssistant.0407.MUI") that holds a string table. While loaded it is
// registered with Qt's resource system; unloading unregisters it.

#include <kelvo/resources/CStringTable.h>
#include <kelvo/resources/LanguageIds.h>

#include <QString>
#include <memory>

namespace kelvo::resources {

class CLanguageModule {
public:
    // Registers the module file and reads its string table. nullptr when the
    // file is missing, is no resource file, holds no table or a damaged one.
    static std::unique_ptr<CLanguageModule> Load(const QString& modulePath);

    // The module of a language for a program in `programFolder`: in the
    // program's data folder (beside it in the build tree, share/kelvo/ when
    // installed; kelvo/base/install_layout.h), named LanguageModuleName(...).
    static std::unique_ptr<CLanguageModule> LoadBeside(const QString& programFolder,
                                                       const QString& programFileName,
                                                       LanguageId languageId);

    // The module of the user's language beside a program, the one choice
    // of the windows and of `kelvo`: ChooseUiLanguage over
    // UserLanguagePreferences(), a module counting as found once it loads.
    // nullptr for English, the program's own texts.
    static std::unique_ptr<CLanguageModule> LoadForUser(const QString& programFolder,
                                                        const QString& programFileName);

    ~CLanguageModule();
    CLanguageModule(const CLanguageModule&) = delete;
    CLanguageModule& operator=(const CLanguageModule&) = delete;

    const CStringTable& Strings() const { return m_strings; }
    const QString& Path() const { return m_path; }

    // Where a module's table lies inside the module.
    static QString TableResourcePath(const QString& mapRoot);

private:
    CLanguageModule(QString path, QString mapRoot, CStringTable strings);
    QString m_path;
    QString m_mapRoot;
    CStringTable m_strings;
};

}  // namespace kelvo::resources
