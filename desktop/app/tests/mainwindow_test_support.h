#pragma once
// What the main window's tests share: a private home for the profile and
// the data folder, a QApplication with the program's fonts and bitmaps, an
// emulated handheld served on a socket of its own, the program's own link
// to it, and grabs of the window.

#include <gtest/gtest.h>
#include <kelvo/jobs/remote_handheld_link.h>
#include <kelvo/link/rapi.h>
#include <kelvo/resources/Texts.h>
#include <kelvo/skin/CSkinButton.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "CMainDialog.h"
#include "MessageBoxAnswerer.h"
#include "ProgramResourceSource.h"
#include "dialog_test_support.h"

namespace kelvo::app::testing {

inline const QString kMainGrabFolder = QStringLiteral("/tmp/kelvo-main-grabs");

inline void SaveMainGrab(QWidget& widget, const QString& name) {
    const QImage image = widget.grab().toImage();
    EXPECT_EQ(image.size(), QSize(640, 480)) << name.toStdString();
    SaveGrab(image, name, kMainGrabFolder);
}

// The folder of the built programs (KelvoAssistant, handheld, Tolvane).
inline QString ProgramFolder() {
    return QFileInfo(QStringLiteral(KELVO_ASSISTANT_PATH)).absolutePath();
}

inline QString HandheldProgram() { return ProgramFolder() + QStringLiteral("/handheld"); }

// Runs the handheld command to its end; its exit code (-1 when it did not run).
inline int RunHandheld(const QStringList& arguments, QString* output = nullptr) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(HandheldProgram(), arguments);
    if (!process.waitForStarted(10000) || !process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(5000);
        return -1;
    }
    if (output != nullptr) {
        *output = QString::fromUtf8(process.readAll());
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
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
    explicit ServedHandheld(const QStringList& newOptions = {QStringLiteral("--demo")}) {
        m_folder = m_root.path() + QStringLiteral("/handheld");
        m_socket = m_root.path() + QStringLiteral("/handheld.sock");
        QString output;
        m_made =
            RunHandheld(QStringList{QStringLiteral("new"), m_folder} + newOptions, &output) == 0;
        EXPECT_TRUE(m_made) << output.toStdString();
    }
    ~ServedHandheld() { Stop(); }
    ServedHandheld(const ServedHandheld&) = delete;
    ServedHandheld& operator=(const ServedHandheld&) = delete;

    // Serves the handheld and points the program's remote API at it.
    bool Serve() {
        if (!m_made) {
            return false;
        }
        m_server = std::make_unique<QProcess>();
        m_server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server->start(HandheldProgram(),
                        {QStringLiteral("serve"), m_folder, QStringLiteral("--socket"), m_socket});
        if (!m_server->waitForStarted(10000)) {
            return false;
        }
        qputenv("KELVO_HANDHELD_SOCKET", m_socket.toLocal8Bit());
        link::SetDeviceSocketPath(std::filesystem::path(m_socket.toStdString()));
        return WaitUntil([this] { return QFileInfo::exists(m_socket); }, 10000);
    }

    // Takes the handheld away: the server ends.
    void Stop() {
        if (m_server) {
            link::CeRapiUninit();
            m_server->terminate();
            if (!m_server->waitForFinished(5000)) {
                m_server->kill();
                m_server->waitForFinished(5000);
            }
            m_server.reset();
        }
    }

    const QString& Folder() const { return m_folder; }

    // "handheld VERB DIR args..." on this handheld.
    int Run(const QString& verb, const QStringList& arguments, QString* output = nullptr) const {
        return RunHandheld(QStringList{verb, m_folder} + arguments, output);
    }

private:
    QTemporaryDir m_root;
    QString m_folder;
    QString m_socket;
    bool m_made = false;
    std::unique_ptr<QProcess> m_server;
};

// A home of the test's own, so that the profile (QSettings) and the data
// folder never touch the user's. Made before the QApplication.
inline QTemporaryDir& PrivateHome() {
    static QTemporaryDir home;
    return home;
}

inline void UsePrivateHome() {
    const QString root = PrivateHome().path();
    for (const char* sub : {"config", "data", "runtime", "cache"}) {
        QDir().mkpath(root + QLatin1Char('/') + QLatin1String(sub));
    }
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", root.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (root + QStringLiteral("/data")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (root + QStringLiteral("/cache")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", (root + QStringLiteral("/runtime")).toLocal8Bit());
    // No handheld until a test serves one.
    qputenv("KELVO_HANDHELD_SOCKET",
            (root + QStringLiteral("/runtime/no-handheld.sock")).toLocal8Bit());
}

// A message box as a test expects it: caption, picture, first line and OK
// text by string id (line 0: no first line), whether Cancel was offered.
// A first line that is no text of the table as it stands (a job failure's
// sentence): the test checks it itself.
inline constexpr int kMadeLine = -1;

struct ExpectedBox {
    int caption = 0;
    MessageBoxPicture picture = MessageBoxPicture::Warning;
    int line1 = 0;
    int okText = 533;
    bool cancel = false;
};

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
// link unless the test hands it another.
class ShownMainWindow {
public:
    explicit ShownMainWindow(jobs::IHandheldLink& handheld = RemoteHandheld())
        : m_window(handheld) {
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

// The catalogue and the records of the safety copies, which join it.
inline void ClearCatalogueProfile() {
    QSettings profile(QStringLiteral("Brumfel"), QStringLiteral("KelvoAssistant"));
    profile.remove(QStringLiteral("RestoreFiles"));
    profile.remove(QStringLiteral("SafetyCopies"));
}

// main() of a main window test: a dialog test in a private home.
inline int RunMainWindowTests(int argc, char** argv) {
    UsePrivateHome();
    return RunDialogTests(argc, argv);
}

}  // namespace kelvo::app::testing
