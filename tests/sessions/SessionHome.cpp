#include "SessionHome.h"

#include <QDir>
#include <QFile>

namespace kelvo::sessions {

SessionHome::SessionHome()
{
    if (!m_root.isValid())
        return;
    bool made = true;
    for (const QString& folder : {ConfigFolder(), DataFolder(), RuntimeFolder(), Scratch(),
                                  Root() + QStringLiteral("/cache")})
        made = QDir().mkpath(folder) && made;
    // The runtime folder is private, as the socket and the lock expect.
    made = QFile::setPermissions(RuntimeFolder(),
                                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner) &&
           made;
    qputenv("HOME", Root().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", ConfigFolder().toLocal8Bit());
    qputenv("XDG_DATA_HOME", DataFolder().toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (Root() + QStringLiteral("/cache")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", RuntimeFolder().toLocal8Bit());
    qputenv("KELVO_HANDHELD_SOCKET", Socket().toLocal8Bit());
    // The program's own texts (no language module), whatever the machine's locale.
    qputenv("LANG", "C.UTF-8");
    qputenv("LANGUAGE", "en");
    qunsetenv("LC_ALL");
    qunsetenv("LC_MESSAGES");
    m_valid = made;
}

bool SessionHome::Reset()
{
    bool emptied = m_valid;
    for (const QString& folder : {ConfigFolder(), DataFolder(), Scratch()})
        emptied = QDir(folder).removeRecursively() && QDir().mkpath(folder) && emptied;
    return emptied;
}

SessionHome& Home()
{
    static SessionHome home;
    return home;
}

}  // namespace kelvo::sessions
