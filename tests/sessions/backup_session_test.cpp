// Backing up a cradled handheld from the backup page: the file holds every
// contact asked for, the catalogue lists it at once and keeps it for the
// next start, and closing the window takes the agent off the handheld.

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QListWidget>
#include <QSettings>
#include <algorithm>
#include <ostream>

#include "BackupFileCounts.h"
#include "EmulatedHandheld.h"
#include "JsonCompare.h"
#include "ProgramSession.h"
#include "ProgramTexts.h"
#include "SessionHome.h"
#include "SessionSteps.h"
#include "UserActions.h"

namespace kelvo::sessions {
namespace {

// `name` serves twice: it is typed as the name of the backup file, and it names the case in the
// test list.
struct BackupCase {
    const char* name;
    bool device;
    bool sim;
};

// The case's name in test reports.
void PrintTo(const BackupCase& choice, std::ostream* out) { *out << choice.name; }

// The listener in SessionMain.cpp empties the home before each case, so the catalogue starts empty
// and a count of exactly 1 after one backup holds for every case.
class BackupSession : public ::testing::TestWithParam<BackupCase> {};

// Plays the program twice on one home: the first run makes the backup, the second must find it
// again. Between the runs the file, the handheld and the profile are checked from outside the
// program.
TEST_P(BackupSession, FileHoldsWhatWasAskedForAndStaysInTheCatalogue) {
    const BackupCase& choice = GetParam();
    EmulatedHandheld phone(Home().Scratch() + QStringLiteral("/phone"), {QStringLiteral("--demo")});
    ASSERT_TRUE(phone.IsMade()) << phone.NewOutput().toStdString();
    // Read before the program touches the handheld: these are the reference for the counts in the
    // file and for the comparison after the first run.
    const std::optional<QJsonArray> contacts = phone.Contacts();
    const std::optional<QJsonDocument> sim = phone.Sim();
    ASSERT_TRUE(contacts && sim);
    const auto simEntries =
        static_cast<std::uint32_t>(sim->object().value(QStringLiteral("entries")).toArray().size());
    // With no contacts or no card entries, a part that was asked for and one that was left out
    // would both count 0, and the checks below could not tell them apart.
    ASSERT_GT(contacts->size(), 0);
    ASSERT_GT(simEntries, 0u);
    ASSERT_TRUE(phone.Cradle());

    ProgramSession session;
    QString path;
    // A failed ASSERT in the lambda leaves only the lambda, not the test, so the checks after Play
    // still run. `path` is captured by reference because they need it once the window is gone.
    const ProgramRun first = session.Play([&](app::CMainDialog& window) {
        QString why;
        ASSERT_TRUE(BackUp(window, {choice.device, choice.sim, QString::fromLatin1(choice.name)},
                           &path, &why))
            << why.toStdString();
        // The whole list is compared, so a warning or error box beside the completion box fails
        // the test too.
        EXPECT_EQ(Captions(session.TakeNewBoxes()),
                  QStringList{Text(resources::kTextBackupCompleteCaption)});
        // The restore page lists the new file, chosen.
        ASSERT_EQ(window.Restore().Catalogue().size(), 1u);
        // Canonical paths let two spellings of the same file, for example through a symbolic link,
        // compare equal.
        EXPECT_EQ(QFileInfo(window.Restore().Catalogue().front().path).canonicalFilePath(),
                  QFileInfo(path).canonicalFilePath());
        ASSERT_TRUE(PressControl(window, kRestorePageButton));
        EXPECT_EQ(window.Restore().List()->count(), 1);
        EXPECT_TRUE(CanPressControl(window, kRestoreButton));
    });
    ASSERT_TRUE(first.windowShown);

    const std::optional<BackupFileCounts> counts = ReadBackupFileCounts(path);
    ASSERT_TRUE(counts) << path.toStdString();
    EXPECT_TRUE(counts->whole);
    // A part that was not chosen must count 0: "sim-only" expects 0 device contacts and
    // `simEntries` card entries, "device-only" the reverse.
    EXPECT_EQ(counts->deviceCount,
              choice.device ? static_cast<std::uint32_t>(contacts->size()) : 0u);
    EXPECT_EQ(counts->simCount, choice.sim ? simEntries : 0u);

    // The handheld is as it was, without the agent, which left with the window.
    EXPECT_TRUE(SameJson(phone.Contacts(), contacts));
    const std::optional<QStringList> windowsFolder = phone.WindowsFolder();
    ASSERT_TRUE(windowsFolder);
    // Compared without regard to case, so the agent is found however the folder listing spells it.
    EXPECT_FALSE(windowsFolder->contains(QStringLiteral("Tolvane.exe"), Qt::CaseInsensitive))
        << windowsFolder->join(u' ').toStdString();

    // The next start finds the file in its catalogue.
    QSettings profile;
    // Read from the stored profile rather than from the window, which shows that the first run
    // saved its entry.
    EXPECT_EQ(profile.value(QStringLiteral("RestoreFiles/Count")).toInt(), 1);
    const ProgramRun second = session.Play([&](app::CMainDialog& window) {
        ASSERT_EQ(window.Restore().Catalogue().size(), 1u);
        EXPECT_EQ(QFileInfo(window.Restore().Catalogue().front().path).canonicalFilePath(),
                  QFileInfo(path).canonicalFilePath());
        // The list is counted on the open page as well, so both the loaded catalogue and what the
        // user sees are covered.
        ASSERT_TRUE(PressControl(window, kRestorePageButton));
        EXPECT_EQ(window.Restore().List()->count(), 1);
    });
    EXPECT_TRUE(second.windowShown);
}

INSTANTIATE_TEST_SUITE_P(WhatToBackUp, BackupSession,
                         ::testing::Values(BackupCase{"device-and-sim", true, true},
                                           BackupCase{"device-only", true, false},
                                           BackupCase{"sim-only", false, true}),
                         [](const ::testing::TestParamInfo<BackupCase>& param) {
                             // GoogleTest takes only letters, digits and underscores in a case
                             // name, so "device-and-sim" is listed as "device_and_sim"; the backup
                             // file keeps the hyphens.
                             std::string name = param.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// Makes two backups, deletes one file while the program is not running, and expects the second run
// to list only the other.
TEST(CatalogueSession, AFileThatWentAwayLeavesItAtTheNextStart) {
    EmulatedHandheld phone(Home().Scratch() + QStringLiteral("/phone"), {QStringLiteral("--demo")});
    ASSERT_TRUE(phone.IsMade()) << phone.NewOutput().toStdString();
    ASSERT_TRUE(phone.Cradle());

    ProgramSession session;
    QString kept;
    QString removed;
    const ProgramRun first = session.Play([&](app::CMainDialog& window) {
        QString why;
        // Each backup has its own name and its own path variable, so one file can be deleted and
        // the other recognised later.
        ASSERT_TRUE(BackUp(window, {true, false, QStringLiteral("kept")}, &kept, &why))
            << why.toStdString();
        ASSERT_TRUE(BackUp(window, {true, false, QStringLiteral("removed")}, &removed, &why))
            << why.toStdString();
        // Both entries have to be there first; otherwise a single one in the second run would not
        // show that anything was dropped.
        EXPECT_EQ(window.Restore().Catalogue().size(), 2u);
    });
    ASSERT_TRUE(first.windowShown);
    ASSERT_TRUE(QFile::remove(removed)) << removed.toStdString();

    const ProgramRun second = session.Play([&](app::CMainDialog& window) {
        ASSERT_EQ(window.Restore().Catalogue().size(), 1u);
        // The count alone would also pass if the wrong entry had been dropped, so the remaining
        // one is matched with `kept`.
        EXPECT_EQ(QFileInfo(window.Restore().Catalogue().front().path).canonicalFilePath(),
                  QFileInfo(kept).canonicalFilePath());
        ASSERT_TRUE(PressControl(window, kRestorePageButton));
        EXPECT_EQ(window.Restore().List()->count(), 1);
    });
    ASSERT_TRUE(second.windowShown);
}

// With the SIM card out, the program warns; with the handheld's own
// contacts also chosen it goes on without the card, otherwise it stops.
struct CardOutCase {
    const char* name;
    bool device;
    // The expected outcome: whether a file, a catalogue entry and a completion box follow the
    // warning.
    bool backupMade;
};

void PrintTo(const CardOutCase& choice, std::ostream* out) { *out << choice.name; }

class CardOutSession : public ::testing::TestWithParam<CardOutCase> {};

// The card is asked for in both cases, and only the choice of the handheld's own contacts differs.
// That choice decides whether the warning can be passed.
TEST_P(CardOutSession, TheUserIsWarnedAndOnlyTheHandheldsContactsCanBeSaved) {
    const CardOutCase& choice = GetParam();
    EmulatedHandheld phone(Home().Scratch() + QStringLiteral("/phone"), {QStringLiteral("--demo")});
    ASSERT_TRUE(phone.IsMade()) << phone.NewOutput().toStdString();
    // The card is taken out before cradling, so the program never meets this handheld with a card
    // in it.
    ASSERT_TRUE(
        phone.Run(QStringLiteral("sim"), {QStringLiteral("state"), QStringLiteral("absent")}).Ok());
    const std::optional<QJsonArray> contacts = phone.Contacts();
    ASSERT_TRUE(contacts);
    ASSERT_TRUE(phone.Cradle());

    ProgramSession session;
    QString path;
    const ProgramRun run = session.Play([&](app::CMainDialog& window) {
        QString why;
        // This holds even when no backup is made, because BackUp reports only that the controls
        // could be used.
        ASSERT_TRUE(
            BackUp(window, {choice.device, true, QString::fromLatin1(choice.name)}, &path, &why))
            << why.toStdString();
        const std::vector<app::ShownMessageBox> boxes = session.TakeNewBoxes();
        // Has to stop here when there are no boxes, since front() needs at least one.
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.front().caption, Text(resources::kTextSimWarningCaption));
        // Going on is offered only when there is something left to back up.
        EXPECT_EQ(boxes.front().cancelShown, choice.device);
        // "device_and_sim" expects the warning and then the completion box, "sim_only" the warning
        // alone.
        QStringList expected{Text(resources::kTextSimWarningCaption)};
        if (choice.backupMade) expected.append(Text(resources::kTextBackupCompleteCaption));
        EXPECT_EQ(Captions(boxes), expected);
        EXPECT_EQ(window.Restore().Catalogue().size(), choice.backupMade ? 1u : 0u);
    });
    ASSERT_TRUE(run.windowShown);

    // BackUp fills `path` in both cases; for "sim_only" no file was written there, so there must
    // be no counts.
    const std::optional<BackupFileCounts> counts = ReadBackupFileCounts(path);
    ASSERT_EQ(counts.has_value(), choice.backupMade) << path.toStdString();
    if (counts) {
        EXPECT_TRUE(counts->whole);
        EXPECT_EQ(counts->deviceCount, static_cast<std::uint32_t>(contacts->size()));
        // The card was chosen, yet nothing of it may be in the file.
        EXPECT_EQ(counts->simCount, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(CardOut, CardOutSession,
                         ::testing::Values(CardOutCase{"device_and_sim", true, true},
                                           CardOutCase{"sim_only", false, false}),
                         [](const ::testing::TestParamInfo<CardOutCase>& param) {
                             // These names already use underscores, so they pass unchanged.
                             return std::string(param.param.name);
                         });

}  // namespace
}  // namespace kelvo::sessions
