/*
 * Loads a language module, a Qt resource file, and keeps its parsed string table. Loading
 * registers the file under a root of its own, reads the table from there and undoes the
 * registration if the table is unusable. A successful load passes the registration to the object,
 * whose destructor ends it. The search for the user's language tries such loads until one
 * succeeds.
 */
#include <kelvo/base/install_layout.h>
#include <kelvo/resources/CLanguageModule.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QResource>
#include <atomic>
#include <filesystem>

namespace kelvo::resources {

namespace {

// Each loaded module gets its own place in the resource tree, so that two
// modules (or a module loaded twice) never shadow each other.
QString NextMapRoot() {
    // The atomic counter gives each call a new number, even across threads; a failed load uses one
    // up too.
    static std::atomic<int> counter{0};
    return QStringLiteral("/kelvo_language_module_%1").arg(counter.fetch_add(1));
}

// Larger than any real module; a bigger table is not a string table of ours.
constexpr qint64 kMaxTableBytes = 4 * 1024 * 1024;

}  // namespace

QString CLanguageModule::TableResourcePath(const QString& mapRoot) {
    return QLatin1Char(':') + mapRoot + QStringLiteral("/strings");
}

std::unique_ptr<CLanguageModule> CLanguageModule::Load(const QString& modulePath) {
    const QFileInfo info(modulePath);
    if (!info.isFile()) return nullptr;
    // The same path and root must be passed again to unregister, so the absolute form is kept: it
    // still names the file after a change of working directory.
    const QString path = info.absoluteFilePath();
    const QString mapRoot = NextMapRoot();
    if (!QResource::registerResource(path, mapRoot)) return nullptr;

    std::optional<CStringTable> strings;
    QFile table(TableResourcePath(mapRoot));
    // The size is checked before readAll, so an oversized table is never read into memory. A
    // failed open, size check or parse leaves strings empty and meets the single clean-up below.
    if (table.open(QIODevice::ReadOnly) && table.size() <= kMaxTableBytes)
        strings = CStringTable::Parse(table.readAll());
    table.close();
    if (!strings) {
        QResource::unregisterResource(path, mapRoot);
        return nullptr;
    }
    return std::unique_ptr<CLanguageModule>(
        new CLanguageModule(path, mapRoot, std::move(*strings)));
}

std::unique_ptr<CLanguageModule> CLanguageModule::LoadBeside(const QString& programFolder,
                                                             const QString& programFileName,
                                                             LanguageId languageId) {
    const std::filesystem::path data =
        kelvo::base::DataFolder(QFile::encodeName(programFolder).toStdString());
    return Load(QDir(QFile::decodeName(data.c_str()))
                    .filePath(LanguageModuleName(programFileName, languageId)));
}

std::unique_ptr<CLanguageModule> CLanguageModule::LoadForUser(const QString& programFolder,
                                                              const QString& programFileName) {
    std::unique_ptr<CLanguageModule> found;
    ChooseUiLanguage(UserLanguagePreferences(), [&](LanguageId language) {
        // The test keeps the module it loads, so the chosen one isn't loaded twice. A failed try
        // resets found to null.
        found = LoadBeside(programFolder, programFileName, language);
        return found != nullptr;
    });
    return found;
}

CLanguageModule::CLanguageModule(QString path, QString mapRoot, CStringTable strings)
    : m_path(std::move(path)), m_mapRoot(std::move(mapRoot)), m_strings(std::move(strings)) {}

CLanguageModule::~CLanguageModule() { QResource::unregisterResource(m_path, m_mapRoot); }

}  // namespace kelvo::resources
