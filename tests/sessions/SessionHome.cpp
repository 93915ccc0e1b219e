/*
 * Gives the test process a private home and points the environment at it. UseHomeAt only stores a
 * root, and Home() reads it once, when its static object is made, so a call after that changes
 * nothing.
 */
#include "SessionHome.h"

#include <QDir>
#include <QTemporaryDir>

namespace kelvo::sessions {

namespace {

QString g_homeRoot;

QString NewTemporaryFolder() {
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/kelvo-session-XXXXXX"));
    if (!folder.isValid()) return {};
    // The folder has to outlive this local object; ~SessionHome removes it.
    folder.setAutoRemove(false);
    return folder.path();
}

}  // namespace

SessionHome::SessionHome(const QString& root)
    : m_root(root.isEmpty() ? NewTemporaryFolder() : QDir::cleanPath(QDir(root).absolutePath())) {
    if (m_root.isEmpty()) return;
    if (!root.isEmpty() && !QDir(m_root).removeRecursively()) return;
    const bool made = kelvo::testing::MakePrivateHome(Folders()) && QDir().mkpath(Scratch());
    kelvo::testing::UsePrivateHome(Folders());
    qputenv("KELVO_HANDHELD_SOCKET", Socket().toLocal8Bit());
    // The program's own texts (no language module), whatever the machine's locale.
    qputenv("LANG", "C.UTF-8");
    qputenv("LANGUAGE", "en");
    // LC_ALL and LC_MESSAGES would override LANG.
    qunsetenv("LC_ALL");
    qunsetenv("LC_MESSAGES");
    m_valid = made;
}

SessionHome::~SessionHome() {
    if (!m_root.isEmpty()) QDir(m_root).removeRecursively();
}

bool SessionHome::Reset() {
    bool emptied = m_valid;
    // `emptied` comes last in the chain, so a failure in one folder does not keep the next ones
    // from being emptied.
    for (const QString& folder : {ConfigFolder(), DataFolder(), Scratch()})
        emptied = QDir(folder).removeRecursively() && QDir().mkpath(folder) && emptied;
    return emptied;
}

void UseHomeAt(const QString& root) { g_homeRoot = root; }

SessionHome& Home() {
    static SessionHome home(g_homeRoot);
    return home;
}

}  // namespace kelvo::sessions
