#include "CDesktopApp.h"

#include <kelvo/link/rapi.h>
#include <kelvo/resources/Bitmaps.h>
#include <kelvo/resources/CLanguageModule.h>
#include <kelvo/resources/Fonts.h>
#include <kelvo/resources/LanguageIds.h>
#include <kelvo/resources/Texts.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QStyleFactory>

#include "CMainDialog.h"
#include "JobsRegistration.h"

namespace {

void EndRemoteConnection() { kelvo::link::CeRapiUninit(); }

}  // namespace

CDesktopApp::CDesktopApp(QString programPath)
    : m_programPath(std::move(programPath)),
      m_mainWindowRun([] {
          kelvo::app::InstallRemoteJobs();
          CMainDialog window;
          window.DoModal();
      }),
      m_remoteShutdown(EndRemoteConnection) {}

CDesktopApp::~CDesktopApp() { ExitInstance(); }

bool CDesktopApp::InitApplication() {
    // QSettings() then reads and writes the profile Brumfel/KelvoAssistant.
    QCoreApplication::setOrganizationName(QString::fromLatin1(kCompanyKey));
    QCoreApplication::setApplicationName(QString::fromLatin1(kProfileName));
    InstallStandInFonts();
    return true;
}

bool CDesktopApp::InitInstance() {
    // One style everywhere, so that controls look and measure the same on
    // every desktop.
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(style);

    // The program itself is the text module until a language module loads.
    SetLanguageModule(nullptr);
    const QFileInfo program(m_programPath);
    if (std::unique_ptr<CLanguageModule> module = CLanguageModule::LoadBeside(
            program.absolutePath(), program.fileName(), GetUiLanguageId())) {
        SetLanguageModule(std::move(module));
        m_languageModuleLoaded = true;
    }

    std::unique_ptr<CInstanceLock> lock;
    switch (CInstanceLock::Acquire(QString::fromLatin1(kInstanceMutexName), lock, m_lockFolder)) {
        case CInstanceLock::Result::Failed:
            return false;
        case CInstanceLock::Result::AlreadyHeld:
            // Another copy runs: end at once, silently.
            m_secondCopy = true;
            return false;
        case CInstanceLock::Result::Acquired:
            break;
    }
    m_instanceLock = std::move(lock);

    if (m_mainWindowRun) m_mainWindowRun();
    return false;
}

int CDesktopApp::ExitInstance() {
    if (m_exited) return 0;
    m_exited = true;
    m_instanceLock.reset();
    if (m_languageModuleLoaded) {
        SetLanguageModule(nullptr);
        m_languageModuleLoaded = false;
    }
    if (m_remoteShutdown) m_remoteShutdown();
    return 0;
}

int CDesktopApp::Run() {
    if (InitApplication()) InitInstance();
    return ExitInstance();
}

void RunPlaceholderMainWindow() {
    QDialog window;
    window.setWindowTitle(LoadText(512));
    window.setWindowIcon(LoadAppIcon());
    window.setWindowFlags(Qt::FramelessWindowHint | Qt::Window);
    window.setFixedSize(640, 480);

    auto* background = new QLabel(&window);
    background->setPixmap(LoadBitmapPixmap(207));
    background->setGeometry(0, 0, 640, 480);

    auto* caption = new QLabel(LoadText(512), &window);
    caption->setFont(SkinFont(18));
    caption->setStyleSheet(QStringLiteral("color: rgb(234, 234, 234);"));
    caption->setGeometry(12, 2, 567, 22);

    // The three page pictures with their captions, the backup page chosen.
    const int pages[][3] = {{193, 528, 27}, {225, 529, 137}, {212, 530, 247}};
    for (const auto& [bitmap, text, y] : pages) {
        auto* picture = new QLabel(&window);
        picture->setPixmap(LoadBitmapPixmap(bitmap));
        picture->setGeometry(2, y, 217, 110);
        auto* label = new QLabel(LoadText(text), picture);
        label->setFont(SkinFont(18));
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QStringLiteral("color: rgb(234, 234, 234);"));
        label->setGeometry(0, 85, 217, 20);
    }
    auto* version = new QLabel(LoadText(531) + QStringLiteral(" V1.007"), &window);
    version->setFont(SkinFont(20));
    version->setAlignment(Qt::AlignCenter);
    version->setStyleSheet(QStringLiteral("color: rgb(234, 234, 234);"));
    version->setGeometry(5, 357, 211, 107);

    auto* title = new QLabel(LoadText(528), &window);
    title->setFont(SkinFont(26));
    title->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    title->setStyleSheet(QStringLiteral("color: rgb(184, 184, 184);"));
    title->setGeometry(224, 27, 400, 45);

    window.exec();
}
