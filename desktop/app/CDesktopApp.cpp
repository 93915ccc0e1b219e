#include "CDesktopApp.h"

#include <kelvo/jobs/remote_handheld_link.h>
#include <kelvo/jobs/restore_file_check.h>
#include <kelvo/link/rapi.h>
#include <kelvo/profile/FilePath.h>
#include <kelvo/resources/CLanguageModule.h>
#include <kelvo/resources/ContactsTexts.h>
#include <kelvo/resources/Fonts.h>
#include <kelvo/resources/LanguageIds.h>
#include <kelvo/resources/Texts.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStyleFactory>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <optional>

#include "CEndingSignals.h"
#include "CMainDialog.h"
#include "CSkinMessageBox.h"
#include "ProgramResourceSource.h"
#include "QtTranslations.h"
#include "RestorePageRules.h"
#include "RunningCopy.h"

namespace kelvo::app {

namespace {

void EndRemoteConnection() { kelvo::link::CeRapiUninit(); }

// How often the window looks again whether what is in front of it has gone.
constexpr int kCloseAgainMs = 100;

// A signal ends the window as its close button does: what is in front of it
// (a message box, a job's progress) is closed first, as its own close
// button would close it, then the window itself.
void CloseFromTheFront(QDialog& window) {
    QWidget* front = QApplication::activeModalWidget();
    if (window.isVisible() && (front == nullptr || front == &window)) {
        window.close();
        return;
    }
    if (front != nullptr && front != &window) front->close();
    QTimer::singleShot(kCloseAgainMs, &window, [&window] { CloseFromTheFront(window); });
}

}  // namespace

CDesktopApp::CDesktopApp(QString programPath)
    : m_programPath(std::move(programPath)),
      m_handheld(std::make_unique<jobs::RemoteHandheldLink>(ProgramResources())),
      m_mainWindowRun([this] {
          CMainDialog window(*m_handheld);
          const std::optional<QString> refusal = BackupFileRefusal(m_startRequest.file);
          window.SetStartFile(refusal ? QString() : m_startRequest.file);
          if (m_runningCopyServer)
              QObject::connect(m_runningCopyServer.get(), &CRunningCopyServer::StartRequested,
                               &window, &CMainDialog::OnStartRequest);
          if (m_endingSignals)
              QObject::connect(m_endingSignals.get(), &CEndingSignals::EndRequested, &window,
                               [&window](int) { CloseFromTheFront(window); });
          if (refusal) {
              // Once the window is up, in front of it.
              QTimer::singleShot(0, &window, [&window, line = *refusal] {
                  CSkinMessageBox box(&window);
                  box.SetMessage(resources::LoadText(resources::kTextInvalidFileCaption), true,
                                 line, {}, {}, resources::LoadText(resources::kTextOk), false);
                  box.DoModal();
              });
          }
          window.DoModal();
      }),
      m_remoteShutdown(EndRemoteConnection) {}

CDesktopApp::~CDesktopApp() { ExitInstance(); }

bool CDesktopApp::InitApplication() {
    // QSettings() then reads and writes the profile Brumfel/KelvoAssistant.
    QCoreApplication::setOrganizationName(QString::fromLatin1(kCompanyKey));
    QCoreApplication::setApplicationName(QString::fromLatin1(kProfileName));
    // The desktop entry's id, by which a Wayland desktop finds the window's
    // entry and icon (on X11 the window class, KelvoAssistant, does).
    QGuiApplication::setDesktopFileName(QStringLiteral(KELVO_APP_ID));
    resources::InstallStandInFonts();
    return true;
}

bool CDesktopApp::InitInstance() {
    // One style everywhere, so that controls look and measure the same on
    // every desktop.
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(style);

    // The program itself is the text module until a language module loads.
    resources::SetLanguageModule(nullptr);
    const QFileInfo program(m_programPath);
    if (std::unique_ptr<resources::CLanguageModule> module =
            resources::CLanguageModule::LoadForUser(program.absolutePath(), program.fileName())) {
        resources::SetLanguageModule(std::move(module));
        m_languageModuleLoaded = true;
    }
    // Dates, numbers and Qt's own texts in the language of the window's.
    QLocale::setDefault(resources::TextLocale());
    m_qtTexts = InstallQtTranslations(resources::TextLocale());

    std::unique_ptr<resources::CInstanceLock> lock;
    const QString lockFolder =
        m_lockFolder.isEmpty() ? resources::CInstanceLock::DefaultFolder() : m_lockFolder;
    const QString socketPath = RunningCopySocketPath(lockFolder);
    // A copy that holds the lock but does not listen is starting up or
    // closing down: this one hands its request over once that copy
    // listens, or takes the lock once it is gone.
    const QDeadlineTimer patience(m_handOverTimeoutMs);
    for (;;) {
        const resources::CInstanceLock::Result taken = resources::CInstanceLock::Acquire(
            QString::fromLatin1(kInstanceMutexName), lock, lockFolder);
        if (taken == resources::CInstanceLock::Result::Failed) return false;
        if (taken == resources::CInstanceLock::Result::Acquired) break;
        if (HandToRunningCopy(socketPath, m_startRequest, kHandOverTryMs)) {
            m_secondCopy = true;
            return false;
        }
        if (patience.hasExpired()) {
            m_secondCopy = true;
            m_handOverFailed = true;
            std::fprintf(stderr, "KelvoAssistant: another copy runs but does not answer\n");
            return false;
        }
    }
    m_instanceLock = std::move(lock);
    // Watched before the socket listens: a signal while the window is still
    // being built waits in the pipe and closes it once it is up, instead of
    // ending the program with its socket left behind.
    m_endingSignals = std::make_unique<CEndingSignals>();
    m_runningCopyServer = std::make_unique<CRunningCopyServer>();
    if (!m_runningCopyServer->Listen(socketPath)) m_runningCopyServer.reset();

    if (m_mainWindowRun) m_mainWindowRun();
    return false;
}

int CDesktopApp::ExitInstance() {
    if (m_exited) return 0;
    m_exited = true;
    // The socket goes before the lock, so a new copy never finds it stale.
    m_runningCopyServer.reset();
    m_instanceLock.reset();
    // Only now may a signal end the program at once.
    m_endingSignals.reset();
    if (m_languageModuleLoaded) {
        resources::SetLanguageModule(nullptr);
        m_languageModuleLoaded = false;
    }
    m_qtTexts.clear();
    QLocale::setDefault(QLocale::system());
    if (m_remoteShutdown) m_remoteShutdown();
    return m_handOverFailed ? 1 : 0;
}

int CDesktopApp::Run() {
    if (InitApplication()) InitInstance();
    return ExitInstance();
}

}  // namespace kelvo::app
