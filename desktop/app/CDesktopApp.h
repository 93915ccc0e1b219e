#pragma once

// The desktop program's application object: where the settings live, which
// language module the texts come from, one running copy per user, the link
// to the handheld that the main window is handed, the main window's modal
// run, and the tear-down after it.

#include <kelvo/jobs/handheld_link.h>
#include <kelvo/profile/Profile.h>
#include <kelvo/resources/CInstanceLock.h>

#include <QString>
#include <QTranslator>
#include <functional>
#include <memory>
#include <vector>

#include "StartLine.h"

namespace kelvo::app {

using kelvo::profile::kCompanyKey;
using kelvo::profile::kProfileName;
inline constexpr const char* kInstanceMutexName = "KelvoAssistant_Tarvik";
// How long a second start waits for the running copy to take its request,
// and how long each try waits before it looks at the lock again.
inline constexpr int kHandOverTimeoutMs = 5000;
inline constexpr int kHandOverTryMs = 250;

class CEndingSignals;
class CRunningCopyServer;

class CDesktopApp {
public:
    // Shows the main window modally and returns when it closes.
    using MainWindowRun = std::function<void()>;
    // Ends any remote connection left from the last connect.
    using RemoteShutdown = std::function<void()>;

    // programPath: the program's full file path (its folder holds the
    // language modules, its file name names them).
    explicit CDesktopApp(QString programPath);
    ~CDesktopApp();
    CDesktopApp(const CDesktopApp&) = delete;
    CDesktopApp& operator=(const CDesktopApp&) = delete;

    // Company key and profile name of QSettings, the stand-in fonts. Needs
    // the QApplication.
    bool InitApplication();
    // Text module, language module, the single-copy lock, the main window's
    // modal run; a second copy hands its start request to the running one
    // instead. Returns false: the program ends once it returns.
    bool InitInstance();
    // Releases the lock and the language module, ends the remote
    // connection. Returns the program's exit code: 1 when a second copy
    // found no running one to take its request. Runs once.
    int ExitInstance();

    // InitApplication, InitInstance and ExitInstance in turn.
    int Run();

    // Seams for tests and for the main window that replaces the placeholder.
    void SetMainWindowRun(MainWindowRun run) { m_mainWindowRun = std::move(run); }
    void SetRemoteShutdown(RemoteShutdown shutdown) { m_remoteShutdown = std::move(shutdown); }
    void SetLockFolder(QString folder) { m_lockFolder = std::move(folder); }
    // What the program was started with; the main window offers its file.
    void SetStartRequest(StartRequest request) { m_startRequest = std::move(request); }
    void SetHandOverTimeout(int ms) { m_handOverTimeoutMs = ms; }

    // After InitInstance: another copy held the lock, so this one ended.
    bool WasSecondCopy() const { return m_secondCopy; }
    bool HasLanguageModule() const { return m_languageModuleLoaded; }
    bool HoldsInstanceLock() const { return m_instanceLock != nullptr; }

private:
    QString m_programPath;
    QString m_lockFolder;
    std::unique_ptr<jobs::IHandheldLink> m_handheld;  // handed to the main window
    MainWindowRun m_mainWindowRun;
    RemoteShutdown m_remoteShutdown;
    StartRequest m_startRequest;
    std::unique_ptr<resources::CInstanceLock> m_instanceLock;
    std::unique_ptr<CRunningCopyServer> m_runningCopyServer;
    // From the lock until the socket and the lock are gone.
    std::unique_ptr<CEndingSignals> m_endingSignals;
    bool m_languageModuleLoaded = false;
    std::vector<std::unique_ptr<QTranslator>> m_qtTexts;  // Qt's own texts, nearest last
    bool m_secondCopy = false;
    bool m_exited = false;
    bool m_handOverFailed = false;
    int m_handOverTimeoutMs = kHandOverTimeoutMs;
};

}  // namespace kelvo::app
