// The application object in this process: profile, fonts, language module,
// single-copy lock and tear-down, with the main window's run replaced.

#include <gtest/gtest.h>
#include <kelvo/resources/CInstanceLock.h>
#include <kelvo/resources/Fonts.h>
#include <kelvo/resources/OperatorNumbering.h>
#include <kelvo/resources/Texts.h>
#include <kelvo/testing/scoped_variable.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFontInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <deque>
#include <thread>

#include "CDesktopApp.h"
#include "RunningCopy.h"

namespace {

const QString kProgram = QStringLiteral(KELVO_ASSISTANT_PATH);

// A user session: the locale variables and a private lock folder.
class DesktopApp : public ::testing::Test {
protected:
    // The guards go up before the test body, so a test can set just the locale variables it is
    // about with qputenv.
    void SetUp() override {
        ASSERT_TRUE(m_lockDir.isValid());
        for (const char* name : kVariables) m_cleared.emplace_back(name, nullptr);
    }

    // The app with a main window run that records what it saw.
    std::unique_ptr<kelvo::app::CDesktopApp> MakeApp() {
        auto app = std::make_unique<kelvo::app::CDesktopApp>(kProgram);
        app->SetLockFolder(m_lockDir.path());
        app->SetRemoteShutdown([this] { ++m_remoteShutdowns; });
        app->SetMainWindowRun([this, raw = app.get()] {
            ++m_mainWindowRuns;
            m_seenTexts = {kelvo::resources::LoadText(kelvo::resources::kTextBackupPageButton),
                           kelvo::resources::LoadText(kelvo::resources::kTextCancel),
                           kelvo::resources::LoadText(kelvo::resources::kTextOperatorBeeLine),
                           kelvo::resources::LoadText(kelvo::resources::CountryTextId(1))};
            m_moduleDuringRun = raw->HasLanguageModule();
            // Qt's own texts and the locale of dates follow the module.
            m_qtCancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
            m_localeDuringRun = QLocale().language();
            std::unique_ptr<kelvo::resources::CInstanceLock> probe;
            m_lockDuringRun = kelvo::resources::CInstanceLock::Acquire(
                QString::fromLatin1(kelvo::app::kInstanceMutexName), probe, m_lockDir.path());
        });
        return app;
    }

    // Repeats the attempt after Run. The probe ends with the call, so a lock it does get is not
    // kept for the rest of the test.
    kelvo::resources::CInstanceLock::Result AcquireAfterwards() {
        std::unique_ptr<kelvo::resources::CInstanceLock> probe;
        return kelvo::resources::CInstanceLock::Acquire(
            QString::fromLatin1(kelvo::app::kInstanceMutexName), probe, m_lockDir.path());
    }

    static constexpr const char* kVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    std::deque<kelvo::testing::ScopedVariable> m_cleared;
    QTemporaryDir m_lockDir;
    int m_mainWindowRuns = 0;
    int m_remoteShutdowns = 0;
    QStringList m_seenTexts;
    QString m_qtCancel;
    QLocale::Language m_localeDuringRun = QLocale::AnyLanguage;
    bool m_moduleDuringRun = false;
    // Starts as Failed, so a window that never ran cannot be mistaken for a lock that was seen
    // held or free.
    kelvo::resources::CInstanceLock::Result m_lockDuringRun =
        kelvo::resources::CInstanceLock::Result::Failed;
};

TEST_F(DesktopApp, GermanUserSeesGermanTextsWithTheProgramsAsFallback) {
    qputenv("LANG", "de_DE.UTF-8");
    auto app = MakeApp();
    EXPECT_EQ(app->Run(), 0);
    ASSERT_EQ(m_mainWindowRuns, 1);
    EXPECT_TRUE(m_moduleDuringRun);
    EXPECT_EQ(m_seenTexts,
              (QStringList{QStringLiteral("Kontakte sichern"), QStringLiteral("Abbrechen"),
                           QStringLiteral("BeeLine"), QStringLiteral("Deutschland")}));
    // The file dialogs' and standard buttons' texts come from Qt's German
    // translation, and dates are German.
    EXPECT_EQ(m_qtCancel, QStringLiteral("Abbrechen"));
    EXPECT_EQ(m_localeDuringRun, QLocale::German);
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    // Exit frees the module: the program's own texts again.
    EXPECT_FALSE(app->HasLanguageModule());
    EXPECT_EQ(kelvo::resources::LoadText(kelvo::resources::kTextBackupPageButton),
              QStringLiteral("Backup Contacts"));
    EXPECT_EQ(m_remoteShutdowns, 1);
}

// The window takes GNU's LANGUAGE list first, as kelvo does: its first
// language with a module wins over the locale.
TEST_F(DesktopApp, LanguageListOutranksTheLocale) {
    qputenv("LANG", "fr_FR.UTF-8");
    // nb has no module, so the search goes on to de, which wins over both the later fr and the
    // French locale.
    qputenv("LANGUAGE", "nb:de:fr");
    auto app = MakeApp();
    EXPECT_EQ(app->Run(), 0);
    EXPECT_TRUE(m_moduleDuringRun);
    ASSERT_FALSE(m_seenTexts.isEmpty());
    EXPECT_EQ(m_seenTexts[0], QStringLiteral("Kontakte sichern"));
    // A plain C locale is English whatever the list says.
    qputenv("LC_ALL", "C");
    // A second app, because the language is chosen anew at each start. LC_ALL outranks the LANG
    // and LANGUAGE values still set from above.
    auto english = MakeApp();
    english->Run();
    EXPECT_FALSE(m_moduleDuringRun);
    EXPECT_EQ(m_seenTexts[0], QStringLiteral("Backup Contacts"));
}

TEST_F(DesktopApp, UserWithoutAModuleSeesTheProgramsTexts) {
    for (const char* lang : {"fi_FI.UTF-8", "nb_NO.UTF-8", "en_US.UTF-8", "C"}) {
        SCOPED_TRACE(lang);
        qputenv("LANG", lang);
        // Emptied on each round; otherwise a run that never reached the window would pass on the
        // previous language's texts.
        m_seenTexts.clear();
        auto app = MakeApp();
        app->Run();
        EXPECT_FALSE(m_moduleDuringRun);
        ASSERT_FALSE(m_seenTexts.isEmpty());
        EXPECT_EQ(m_seenTexts[0], QStringLiteral("Backup Contacts"));
        EXPECT_TRUE(m_seenTexts[3].isEmpty());  // only Russia in the catalogue
    }
}

TEST_F(DesktopApp, HoldsTheLockWhileTheMainWindowRunsAndFreesItAtExit) {
    auto app = MakeApp();
    app->Run();
    EXPECT_EQ(m_lockDuringRun, kelvo::resources::CInstanceLock::Result::AlreadyHeld);
    EXPECT_FALSE(app->HoldsInstanceLock());
    EXPECT_EQ(AcquireAfterwards(), kelvo::resources::CInstanceLock::Result::Acquired);
}

TEST_F(DesktopApp, SecondCopyHandsItsFileToTheRunningOneAndEnds) {
    qputenv("LANG", "fr_FR.UTF-8");
    std::unique_ptr<kelvo::resources::CInstanceLock> firstCopy;
    ASSERT_EQ(kelvo::resources::CInstanceLock::Acquire(
                  QString::fromLatin1(kelvo::app::kInstanceMutexName), firstCopy, m_lockDir.path()),
              kelvo::resources::CInstanceLock::Result::Acquired);
    kelvo::app::CRunningCopyServer running;
    ASSERT_TRUE(running.Listen(kelvo::app::RunningCopySocketPath(m_lockDir.path())));
    std::vector<kelvo::app::StartRequest> taken;
    QObject::connect(&running, &kelvo::app::CRunningCopyServer::StartRequested,
                     [&](const kelvo::app::StartRequest& request) { taken.push_back(request); });

    const QString file = QStringLiteral("/home/me/Sicherung März.cvs");
    auto app = MakeApp();
    app->SetStartRequest({file});
    EXPECT_EQ(app->Run(), 0);
    EXPECT_EQ(m_mainWindowRuns, 0);
    EXPECT_TRUE(app->WasSecondCopy());
    EXPECT_FALSE(app->HoldsInstanceLock());
    EXPECT_FALSE(app->HasLanguageModule());
    EXPECT_EQ(kelvo::resources::LoadText(kelvo::resources::kTextBackupPageButton),
              QStringLiteral("Backup Contacts"));
    EXPECT_EQ(m_remoteShutdowns, 1);
    // The first copy keeps its lock and takes the request.
    EXPECT_EQ(AcquireAfterwards(), kelvo::resources::CInstanceLock::Result::AlreadyHeld);
    QDeadlineTimer patience(30000);
    while (taken.empty() && !patience.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken.front().file, file);

    // A start without a file asks for the window alone.
    auto plain = MakeApp();
    EXPECT_EQ(plain->Run(), 0);
    while (taken.size() < 2 && !patience.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_TRUE(taken.back().file.isEmpty());
}

// A copy that holds the lock but never answers (hung, or still starting
// past the patience) is not taken for one that showed its window.
TEST_F(DesktopApp, SecondCopyThatNobodyAnswersFails) {
    std::unique_ptr<kelvo::resources::CInstanceLock> firstCopy;
    ASSERT_EQ(kelvo::resources::CInstanceLock::Acquire(
                  QString::fromLatin1(kelvo::app::kInstanceMutexName), firstCopy, m_lockDir.path()),
              kelvo::resources::CInstanceLock::Result::Acquired);
    auto app = MakeApp();
    // Nobody listens in this folder, so a short limit keeps the test quick. The failure shows as
    // exit code 1, where a finished hand-over gives 0.
    app->SetHandOverTimeout(200);
    EXPECT_EQ(app->Run(), 1);
    EXPECT_EQ(m_mainWindowRuns, 0);
    EXPECT_TRUE(app->WasSecondCopy());
}

// Started while the running copy closes: once its lock is gone this copy
// is the running one, with its window.
TEST_F(DesktopApp, SecondCopyStartedAsTheFirstClosesOpensTheWindow) {
    // The outer pointer lets the thread drop the lock with one reset, which destroys the inner
    // pointer and the lock with it. This thread leaves it alone until the join.
    auto firstCopy = std::make_unique<std::unique_ptr<kelvo::resources::CInstanceLock>>();
    ASSERT_EQ(
        kelvo::resources::CInstanceLock::Acquire(
            QString::fromLatin1(kelvo::app::kInstanceMutexName), *firstCopy, m_lockDir.path()),
        kelvo::resources::CInstanceLock::Result::Acquired);
    std::thread closing([&firstCopy] {
        // Gives Run time to meet the held lock. Should the lock be gone before Run looks, the app
        // simply takes it and the same results hold.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        firstCopy.reset();
    });
    auto app = MakeApp();
    app->SetHandOverTimeout(30000);  // bounds a loaded machine; nothing is timed
    const int code = app->Run();
    // Joined before any check: the thread refers to a local variable, and destroying a thread that
    // is still joinable ends the process.
    closing.join();
    EXPECT_EQ(code, 0);
    EXPECT_EQ(m_mainWindowRuns, 1);
    EXPECT_FALSE(app->WasSecondCopy());
}

// A copy that died left its socket behind; the next first copy listens
// there all the same.
TEST_F(DesktopApp, StaleSocketOfADeadCopyIsReplaced) {
    const QString path = kelvo::app::RunningCopySocketPath(m_lockDir.path());
    {
        // An ordinary file at the socket's path plays the leftover. The block closes it before the
        // server tries to listen there.
        QFile stale(path);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    kelvo::app::CRunningCopyServer running;
    EXPECT_TRUE(running.Listen(path));
    // Listening alone could succeed on a path nobody can reach, so an empty request is handed over
    // as well.
    EXPECT_TRUE(kelvo::app::HandToRunningCopy(path, {}, 5000));
}

TEST_F(DesktopApp, UnusableLockEndsTheProgramSilently) {
    auto app = MakeApp();
    // Replaces the folder set by MakeApp with one that does not exist, so the lock can be neither
    // taken nor found held by another copy.
    app->SetLockFolder(m_lockDir.filePath(QStringLiteral("no/such/folder")));
    app->Run();
    EXPECT_EQ(m_mainWindowRuns, 0);
    EXPECT_FALSE(app->WasSecondCopy());
    EXPECT_EQ(m_remoteShutdowns, 1);
}

TEST_F(DesktopApp, ExitRunsOnce) {
    auto app = MakeApp();
    app->Run();
    // Run has already been through the exit. Neither this explicit call nor the destruction after
    // it may shut down a second time.
    app->ExitInstance();
    app.reset();
    EXPECT_EQ(m_remoteShutdowns, 1);
}

// Logging out or Ctrl+C while the window is still being built: the
// program lives on to tear down as a closed window would, socket first, and
// a signal once it is all done has the effect it had before.
TEST_F(DesktopApp, ASignalBeforeTheWindowIsUpWaitsForItsTearDown) {
    const QString socket = kelvo::app::RunningCopySocketPath(m_lockDir.path());
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        struct sigaction before {};
        ASSERT_EQ(sigaction(signal, nullptr, &before), 0);
        bool listening = false;
        auto app = std::make_unique<kelvo::app::CDesktopApp>(kProgram);
        app->SetLockFolder(m_lockDir.path());
        app->SetMainWindowRun([&] {
            ASSERT_EQ(raise(signal), 0);
            listening = QFile::exists(socket);
        });
        EXPECT_EQ(app->Run(), 0);
        EXPECT_TRUE(listening);
        EXPECT_FALSE(QFile::exists(socket));
        struct sigaction after {};
        ASSERT_EQ(sigaction(signal, nullptr, &after), 0);
        EXPECT_EQ(after.sa_handler, before.sa_handler);
    }
}

TEST_F(DesktopApp, ProfileAndFontsAreFixedAtApplicationStart) {
    auto app = MakeApp();
    ASSERT_TRUE(app->InitApplication());
    // Made only after InitApplication, because a default QSettings takes its names from the
    // application at construction.
    const QSettings profile;
    EXPECT_EQ(profile.organizationName(), QStringLiteral("Brumfel"));
    EXPECT_EQ(profile.applicationName(), QStringLiteral("KelvoAssistant"));
    EXPECT_EQ(profile.fileName(),
              QSettings(QStringLiteral("Brumfel"), QStringLiteral("KelvoAssistant")).fileName());
    // QFontInfo tells which font is really used; QFont itself would just give back the requested
    // "Arial".
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("Arial"))).family(),
              QString::fromLatin1(kelvo::resources::kStandInFace));
    EXPECT_EQ(QFontInfo(QApplication::font()).family(),
              QString::fromLatin1(kelvo::resources::kStandInFace));
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before the QApplication, which picks its platform while being constructed. A
    // platform set from outside is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt allows one application object at a time, so the tests share this one.
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
