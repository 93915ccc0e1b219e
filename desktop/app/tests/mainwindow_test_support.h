#pragma once
// What the main window's tests share: a private home for the profile and
// the data folder, a QApplication with the program's fonts and bitmaps, an
// emulated handheld served on a socket of its own, the program's own link
// to it, and grabs of the window.

#include <gtest/gtest.h>
#include <kelvo/jobs/remote_handheld_link.h>
#include <kelvo/link/rapi.h>
#include <kelvo/link/testing/served_handheld.h>
#include <kelvo/resources/Texts.h>
#include <kelvo/skin/CSkinButton.h>
#include <kelvo/testing/private_home.h>
#include <kelvo/testing/program_run.h>
#include <kelvo/testing/temp_folder.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "BackupPage.h"
#include "CMainDialog.h"
#include "MessageBoxAnswerer.h"
#include "NetworkPage.h"
#include "ProgramResourceSource.h"
#include "RestorePage.h"
#include "dialog_test_support.h"
#include "fake_auto_backup_switch.h"

namespace kelvo::app::testing {

inline const QString kMainGrabFolder = QStringLiteral(QT_TESTCASE_BUILDDIR "/grabs/main");

inline void SaveMainGrab(QWidget& widget, const QString& name) {
    const QImage image = widget.grab().toImage();
    EXPECT_EQ(image.size(), QSize(640, 480)) << name.toStdString();
    SaveGrab(image, name, kMainGrabFolder);
}

// The folder of the built programs (KelvoAssistant, handheld, Tolvane).
inline QString ProgramFolder() {
    return QFileInfo(QStringLiteral(KELVO_ASSISTANT_PATH)).absolutePath();
}

// The link the program hands its window: the remote API, to whichever
// handheld is served.
inline jobs::IHandheldLink& RemoteHandheld() {
    static jobs::RemoteHandheldLink handheld(ProgramResources());
    return handheld;
}

// One emulated handheld, made fresh and served while the object lives.
class ServedHandheld {
public:
    // Extra options of "handheld new" (besides the folder).
    explicit ServedHandheld(const QStringList& newOptions = {QStringLiteral("--demo")})
        : m_served(StdStrings(newOptions), "kelvo-main") {
        EXPECT_TRUE(m_served.made()) << "handheld new " << newOptions.join(' ').toStdString();
    }
    ServedHandheld(const ServedHandheld&) = delete;
    ServedHandheld& operator=(const ServedHandheld&) = delete;

    // Serves the handheld and points the program's remote API at it.
    bool Serve() {
        if (!m_served.made() || !m_served.Serve()) {
            return false;
        }
        qputenv("KELVO_HANDHELD_SOCKET", QByteArray::fromStdString(m_served.socket().string()));
        return true;
    }

    // Takes the handheld away: the server ends.
    void Stop() {
        link::CeRapiUninit();
        m_served.Stop();
    }

    QString Folder() const { return QString::fromStdString(m_served.dir().string()); }

    // "handheld VERB DIR args..." on this handheld; its exit code, and what
    // it wrote (standard output, then standard error) in `output`.
    int Run(const QString& verb, const QStringList& arguments, QString* output = nullptr) const {
        std::vector<std::string> args{verb.toStdString()};
        for (const std::string& argument : StdStrings(arguments)) args.push_back(argument);
        const kelvo::testing::ProgramRun run = m_served.Handheld(args);
        if (output != nullptr) {
            *output = QString::fromStdString(run.out + run.err);
        }
        return run.exitCode;
    }

private:
    static std::vector<std::string> StdStrings(const QStringList& list) {
        std::vector<std::string> strings;
        for (const QString& item : list) strings.push_back(item.toStdString());
        return strings;
    }

    link::testing::ServedHandheld m_served;
};

// A home of the test's own, so that the profile (QSettings) and the data
// folder never touch the user's. Made before the QApplication.
inline void UsePrivateHome() {
    static const kelvo::testing::TempFolder root("kelvo-window-home");
    const kelvo::testing::PrivateHome home{root.path()};
    if (!kelvo::testing::MakePrivateHome(home)) {
        throw std::runtime_error("cannot make a home in " + root.path().string());
    }
    kelvo::testing::UsePrivateHome(home);
    // No handheld until a test serves one.
    qputenv("KELVO_HANDHELD_SOCKET", QByteArray((home.Runtime() / "no-handheld.sock").c_str()));
}

// A message box as a test expects it: caption, picture, first line and OK
// text by string id (line 0: no first line), whether Cancel was offered.
// A first line that is no text of the table as it stands (a job failure's
// sentence): the test checks it itself.
inline constexpr auto kMadeLine = static_cast<resources::TextId>(-1);

struct ExpectedBox {
    resources::TextId caption = {};
    MessageBoxPicture picture = MessageBoxPicture::Warning;
    resources::TextId line1 = {};
    resources::TextId okText = resources::kTextOk;
    bool cancel = false;
};

// Whole files: empty when it cannot be read; false when it cannot be written.
inline QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

inline constexpr auto Warning = MessageBoxPicture::Warning;
inline constexpr auto Information = MessageBoxPicture::Information;

// The boxes that more than one page shows.
inline const ExpectedBox kNoDevice{resources::kTextNoDeviceCaption, Warning,
                                   resources::kTextNoDeviceLine, resources::kTextOk, false};
// "Not Completed" with the job's reason made a sentence.
inline const ExpectedBox kJobFailed{resources::kTextNotCompletedCaption, Warning, kMadeLine,
                                    resources::kTextOk, false};
inline const ExpectedBox kSimWithCancel{resources::kTextSimWarningCaption, Warning,
                                        resources::kTextSimWarningLine, resources::kTextOk, true};
inline const ExpectedBox kSimAlone{resources::kTextSimWarningCaption, Warning,
                                   resources::kTextSimWarningLine, resources::kTextOk, false};

inline void ExpectBoxes(const std::vector<ShownMessageBox>& shown,
                        const std::vector<ExpectedBox>& expected) {
    ASSERT_EQ(shown.size(), expected.size()) << "message boxes shown";
    for (std::size_t k = 0; k < expected.size(); ++k) {
        const ExpectedBox& want = expected[k];
        const ShownMessageBox& got = shown[k];
        EXPECT_EQ(got.caption, resources::LoadText(want.caption)) << "box " << k;
        EXPECT_EQ(got.picture, want.picture) << "box " << k;
        if (want.line1 != kMadeLine) {
            EXPECT_EQ(got.lines[0], want.line1 != 0 ? resources::LoadText(want.line1) : QString())
                << "box " << k;
        }
        EXPECT_EQ(got.okText, resources::LoadText(want.okText)) << "box " << k;
        EXPECT_EQ(got.cancelShown, want.cancel) << "box " << k;
    }
}

// The main window, shown as the program shows it (not modal, so that the
// test drives it; its handlers' own modal runs are real), on the program's
// link unless the test hands it another, and never on systemd's switch.
class ShownMainWindow {
public:
    explicit ShownMainWindow(jobs::IHandheldLink& handheld = RemoteHandheld(),
                             IAutoBackupSwitch& autoBackup = UntouchedAutoBackup())
        : m_window(handheld, autoBackup) {
        m_window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_window));
    }
    ~ShownMainWindow() { m_window.reject(); }
    ShownMainWindow(const ShownMainWindow&) = delete;
    ShownMainWindow& operator=(const ShownMainWindow&) = delete;

    app::CMainDialog& operator*() { return m_window; }
    app::CMainDialog* operator->() { return &m_window; }

    // A left click on a button of the window, by control id. Returns when
    // its handler has run, with every box and dialog it opened.
    void Click(int id) {
        QWidget* control = m_window.Control(id);
        ASSERT_NE(control, nullptr) << id;
        ASSERT_TRUE(control->isVisible() && control->isEnabled())
            << "control " << id << " cannot be clicked";
        QTest::mouseClick(control, Qt::LeftButton);
    }

private:
    app::CMainDialog m_window;
};

// The catalogue, the records of the files that join it and of those taken
// off it.
inline void ClearCatalogueProfile() {
    QSettings profile(QStringLiteral("Brumfel"), QStringLiteral("KelvoAssistant"));
    for (const char* section :
         {"RestoreFiles", "SafetyCopies", "AutomaticBackups", "BackupRecords", "RemovedFiles"})
        profile.remove(QLatin1String(section));
}

// main() of a main window test: a dialog test in a private home.
inline int RunMainWindowTests(int argc, char** argv) {
    UsePrivateHome();
    return RunDialogTests(argc, argv);
}

}  // namespace kelvo::app::testing
