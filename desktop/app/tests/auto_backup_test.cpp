// The automatic backup tick box of the backup page: what systemctl's
// answers make of it, the systemctl switch against a stand-in systemctl,
// and the page driven through a fake switch.

#include <kelvo/testing/scoped_variable.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QHelpEvent>
#include <QTemporaryDir>
#include <QToolTip>
#include <ostream>
#include <string>
#include <vector>

#include "AutoBackupSwitch.h"
#include "CMainDialog.h"
#include "CSystemctlAutoBackup.h"
#include "fake_auto_backup_switch.h"
#include "fake_handheld_link.h"
#include "mainwindow_test_support.h"

namespace kelvo::app {
namespace {

using namespace testing;

// Tests the automatic backup tick box at three levels, from plain data up to a clicked window.
// First, made-up command results go straight through the functions that turn them into a state or
// a failure text. Then the real switch object runs a shell script that PATH finds in place of
// systemctl, and the script's log proves which commands ran and in what order. Last, a real main
// dialog is given a fake switch, whose state, read count and recorded switches show what opening
// the page and clicking the box did.
constexpr char kNoBus[] = "Failed to connect to bus: No medium found";
constexpr char kNoUnit[] =
    "Failed to get unit file state for kelvo-backup.path: No such file or directory";

}  // namespace

// Found by GoogleTest through argument-dependent lookup, which does not look inside an unnamed
// namespace, so the unnamed one is closed before it and opened again after. A failed comparison
// then prints, for example, "unavailable, off: masked" rather than raw bytes.
void PrintTo(const AutoBackupState& state, std::ostream* out) {
    *out << (state.available ? "available" : "unavailable") << (state.on ? ", on" : ", off")
         << (state.reason.empty() ? "" : ": ") << state.reason;
}

namespace {

// The fields are, in order, an errno value for a command that could not be run to its end, the
// exit status, standard output and standard error. The rows below use ENOENT and ETIMEDOUT in the
// first.
const CommandRun kManagerThere{0, 0, "Version=252\n", ""};

TEST(AutoBackupAnswers, SystemctlsAnswersMakeTheTickBox) {
    struct Row {
        const char* name;
        CommandRun manager;
        CommandRun isEnabled;
        AutoBackupState state;
    };
    // Each row pairs the answers of both commands with the state they must give. Where the
    // manager's answer already settles it, the second run stays empty. A reason comes from
    // standard error without its line ends, from the errno text, from the exit status, or from the
    // word printed, as for "masked".
    const Row rows[] = {
        {"enabled", kManagerThere, {0, 0, "enabled\n", ""}, {true, true, {}}},
        {"enabled for this boot", kManagerThere, {0, 0, "enabled-runtime\n", ""}, {true, true, {}}},
        // is-enabled exits 1 for a disabled unit: still a state, not a failure.
        {"disabled", kManagerThere, {0, 1, "disabled\n", ""}, {true, false, {}}},
        {"no user manager",
         {0, 1, "", std::string("\n") + kNoBus + "\n"},
         {},
         {false, false, kNoBus}},
        {"no systemctl",
         {ENOENT, 0, "", ""},
         {},
         {false, false, "systemctl: No such file or directory"}},
        {"systemctl hangs",
         kManagerThere,
         {ETIMEDOUT, 0, "", ""},
         {false, false, "systemctl: Connection timed out"}},
        {"unit not installed",
         kManagerThere,
         {0, 1, "", std::string(kNoUnit) + "\n"},
         {false, false, kNoUnit}},
        {"unit not found (newer systemd)",
         kManagerThere,
         {0, 4, "not-found\n", ""},
         {false, false, "systemctl: exit status 4"}},
        {"masked",
         kManagerThere,
         {0, 1, "masked\n", ""},
         {false, false, "kelvo-backup.path: masked"}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ReadAutoBackupState(row.manager, row.isEnabled), row.state) << row.name;
    }
    // Text on standard error is no failure while the exit status is 0.
    EXPECT_EQ(SwitchOutcome({0, 0, "", "Created symlink ...\n"}), std::nullopt);
    // With several lines on standard error the last one is the reason, so "first" is dropped.
    EXPECT_EQ(SwitchOutcome({0, 1, "", "first\nFailed to enable unit: Access denied\n"}),
              "Failed to enable unit: Access denied");
}

// A systemctl of the test's own, first on PATH: it writes each command
// line to "calls" and answers VERB as the files VERB.out, VERB.err and
// VERB.rc beside it say.
class StandInSystemctl {
public:
    // The script takes its verb from $2 because $1 is "--user". A verb without answer files prints
    // nothing and exits 0. The system folders stay on PATH behind the test's own, since the script
    // itself needs dirname and cat.
    StandInSystemctl()
        : m_path("PATH", (m_folder.path() + QStringLiteral(":/usr/bin:/bin")).toLocal8Bit()) {
        Write(QStringLiteral("systemctl"),
              "#!/bin/sh\n"
              "dir=$(dirname \"$0\")\n"
              "echo \"$*\" >> \"$dir/calls\"\n"
              "[ -f \"$dir/$2.out\" ] && cat \"$dir/$2.out\"\n"
              "[ -f \"$dir/$2.err\" ] && cat \"$dir/$2.err\" >&2\n"
              "exit $(cat \"$dir/$2.rc\" 2>/dev/null || echo 0)\n");
        // Without the execute permission the PATH search would pass over the script and could
        // reach the machine's own systemctl.
        QFile::setPermissions(m_folder.filePath(QStringLiteral("systemctl")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void Answer(const QString& verb, const QByteArray& out, const QByteArray& err, int rc) {
        Write(verb + QStringLiteral(".out"), out);
        Write(verb + QStringLiteral(".err"), err);
        Write(verb + QStringLiteral(".rc"), QByteArray::number(rc));
    }
    // The folder alone on PATH, with no systemctl in it.
    kelvo::testing::ScopedVariable Remove() {
        // Deleting the script is not enough: /usr/bin must leave PATH too, or a systemctl
        // installed there would answer. The caller keeps the returned object for as long as the
        // narrowed PATH is needed.
        QFile::remove(m_folder.filePath(QStringLiteral("systemctl")));
        return {"PATH", m_folder.path().toLocal8Bit().constData()};
    }
    // The last echo ends in a newline, which would add an empty entry to the list if empty parts
    // were kept.
    QStringList Calls() const {
        return QString::fromUtf8(ReadAll(m_folder.filePath(QStringLiteral("calls"))))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    // A failed ASSERT returns from this function alone and needs it to return void. The caller
    // carries on, with the test already marked as failed.
    void Write(const QString& name, const QByteArray& bytes) {
        ASSERT_TRUE(WriteAll(m_folder.filePath(name), bytes)) << name.toStdString();
    }
    // Must stay declared before m_path, whose initialiser reads this folder's path; members are
    // built in the order they are declared.
    QTemporaryDir m_folder;
    kelvo::testing::ScopedVariable m_path;
};

TEST(SystemctlAutoBackup, ReadsAndSwitchesTheUnitThroughSystemctl) {
    StandInSystemctl systemctl;
    systemctl.Answer(QStringLiteral("show"), "Version=252\n", "", 0);
    systemctl.Answer(QStringLiteral("is-enabled"), "disabled\n", "", 1);
    CSystemctlAutoBackup autoBackup;
    EXPECT_EQ(autoBackup.Read(), (AutoBackupState{true, false, {}}));

    // No answer was set for "enable", so the script exits 0 in silence, which counts as success.
    EXPECT_EQ(autoBackup.Switch(true), std::nullopt);
    systemctl.Answer(QStringLiteral("disable"), "", "Failed to disable unit: Access denied\n", 1);
    EXPECT_EQ(autoBackup.Switch(false), "Failed to disable unit: Access denied");
    // The whole log is compared, so an extra command or another order fails as well. One read
    // accounts for the first two lines, and each switch for one.
    EXPECT_EQ(systemctl.Calls(),
              (QStringList{QStringLiteral("--user show --property=Version"),
                           QStringLiteral("--user is-enabled kelvo-backup.path"),
                           QStringLiteral("--user enable --now kelvo-backup.path"),
                           QStringLiteral("--user disable --now kelvo-backup.path")}));
}

TEST(SystemctlAutoBackup, WithoutTheUserManagerOrSystemctlItSaysWhy) {
    StandInSystemctl systemctl;
    systemctl.Answer(QStringLiteral("show"), "", QByteArray(kNoBus) + "\n", 1);
    CSystemctlAutoBackup autoBackup;
    EXPECT_EQ(autoBackup.Read(), (AutoBackupState{false, false, kNoBus}));
    // The unit files are not asked about where no manager would run them.
    EXPECT_EQ(systemctl.Calls(), QStringList{QStringLiteral("--user show --property=Version")});

    // Held in a named variable so that it lives to the end of the test, covering both the read and
    // the switch below.
    const auto noSystemctl = systemctl.Remove();
    EXPECT_EQ(autoBackup.Read(),
              (AutoBackupState{false, false, "systemctl: No such file or directory"}));
    EXPECT_EQ(autoBackup.Switch(true), "systemctl: No such file or directory");
}

// The page, on a window whose automatic backup is the test's.
class AutoBackupPage : public ::testing::Test {
protected:
    // A failed ASSERT in here ends only this method, not the test that called it.
    void Open() {
        m_window = std::make_unique<CMainDialog>(m_handheld, m_switch);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void TearDown() override {
        // The window is null when a test never opened it or has already reset it.
        if (m_window) m_window->reject();
    }
    QCheckBox* Check() const { return m_window->CheckBox(MainId::AutoBackupCheck); }

    FakeHandheldLink m_handheld;
    FakeAutoBackupSwitch m_switch;
    // Declared last so that it is destroyed first, while the link and the switch it was built with
    // still exist.
    std::unique_ptr<CMainDialog> m_window;
};

TEST_F(AutoBackupPage, ShowsTheStateReadEachTimeThePageOpens) {
    m_switch.state = {true, true, {}};
    Open();
    ASSERT_NE(Check(), nullptr);
    EXPECT_TRUE(Check()->isVisible());
    EXPECT_TRUE(Check()->isEnabled());
    EXPECT_TRUE(Check()->isChecked());
    EXPECT_TRUE(Check()->toolTip().isEmpty());
    // Opening may read more than once, so later counts are taken relative to this one.
    const int reads = m_switch.reads;
    EXPECT_GE(reads, 1);

    // Switched off elsewhere (systemctl, another window) while another page showed.
    m_window->SwitchPage(PageRestore);
    EXPECT_FALSE(Check()->isVisible());
    // Changes the fake's state directly, without a recorded switch, so only a fresh read can bring
    // it to the page.
    m_switch.state.on = false;
    m_window->SwitchPage(PageBackup);
    EXPECT_EQ(m_switch.reads, reads + 1);
    EXPECT_FALSE(Check()->isChecked());
    EXPECT_TRUE(m_switch.switches.empty()) << "reading switched it";
}

TEST_F(AutoBackupPage, TickingSwitchesAndAFailureSaysWhy) {
    struct Row {
        const char* name;
        bool on;  // before the click
        std::optional<std::string> failure;
        resources::TextId line;  // the box's first line; 0: no box
    };
    const Row rows[] = {
        {"tick", false, std::nullopt, {}},
        {"untick", true, std::nullopt, {}},
        {"tick fails", false, "Failed to enable unit: Unit file kelvo-backup.path does not exist.",
         resources::kTextAutoBackupNotOn},
        {"untick fails", true, "Failed to disable unit: Access denied",
         resources::kTextAutoBackupNotOff},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Clears the switches recorded by the previous row; otherwise the comparison with a single
        // entry would fail from the second row on.
        m_switch = FakeAutoBackupSwitch{};
        m_switch.state = {true, row.on, {}};
        m_switch.switchFailure = row.failure;
        Open();
        MessageBoxRecorder boxes;
        QTest::mouseClick(Check(), Qt::LeftButton);
        // One click must give exactly one switch, to the opposite of the state before it.
        EXPECT_EQ(m_switch.switches, std::vector<bool>{!row.on});
        // Shown as read again after the switch: as asked, or as it was.
        EXPECT_EQ(Check()->isChecked(), row.failure ? row.on : !row.on);
        if (row.failure) {
            ExpectBoxes(boxes.Shown(), {{resources::kTextNotCompletedCaption, Warning, row.line,
                                         resources::kTextOk, false}});
            // ExpectBoxes may have failed without ending the test, so the list is checked before
            // it is indexed.
            if (!boxes.Shown().empty()) {
                EXPECT_EQ(boxes.Shown()[0].lines[1], QString::fromStdString(*row.failure));
            }
        } else {
            EXPECT_TRUE(boxes.Shown().empty());
        }
        m_window->reject();
        // The window goes before the next row replaces the fake's contents, and Open then builds a
        // new one that reads the new state.
        m_window.reset();
    }
}

TEST_F(AutoBackupPage, WithoutTheUserManagerTheTickBoxIsOffAndSaysWhy) {
    m_switch.state = {false, false, kNoBus};
    Open();
    EXPECT_TRUE(Check()->isVisible());
    EXPECT_FALSE(Check()->isEnabled());
    EXPECT_FALSE(Check()->isChecked());
    const QString why =
        resources::LoadText(resources::kTextAutoBackupUnavailable).arg(QString::fromLatin1(kNoBus));
    // Without a place for the argument in the text, the reason would be missing from both sides of
    // the next comparison, which would still pass.
    EXPECT_TRUE(why.contains(QLatin1String(kNoBus)));
    EXPECT_EQ(Check()->toolTip(), why);
    // Pointing at it shows why, disabled as it is.
    QHelpEvent pointedAt(QEvent::ToolTip, QPoint(4, 4), Check()->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(Check(), &pointedAt);
    EXPECT_EQ(QToolTip::text(), why);
    // Takes the tip down so that its text does not linger after this check.
    QToolTip::hideText();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(Check());
    ASSERT_NE(iface, nullptr);
    // The reason belongs in the description; the accessible name stays the box's label.
    EXPECT_EQ(iface->text(QAccessible::Name), resources::LoadText(resources::kTextAutoBackupCheck));
    EXPECT_EQ(iface->text(QAccessible::Description), why);
    // A click on the disabled box must not reach the switch.
    QTest::mouseClick(Check(), Qt::LeftButton);
    EXPECT_TRUE(m_switch.switches.empty());
    SaveMainGrab(*m_window, QStringLiteral("backup-auto-unavailable"));
}

}  // namespace
}  // namespace kelvo::app

int main(int argc, char** argv) { return kelvo::app::testing::RunMainWindowTests(argc, argv); }
