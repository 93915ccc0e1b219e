// Restoring a backup from the restore page: onto the same handheld after
// its contacts were changed (they come back exactly), and onto a handheld
// whose SIM card has fewer places than the backup has SIM entries (the
// handheld's own contacts come back, the card is filled and the user is
// told how many entries did not fit).

#include <BackupCatalogue.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonObject>
#include <QListWidget>
#include <QSet>
#include <QTest>
#include <vector>

#include "EmulatedHandheld.h"
#include "JsonCompare.h"
#include "ProgramSession.h"
#include "ProgramTexts.h"
#include "SessionHome.h"
#include "SessionSteps.h"
#include "UserActions.h"

namespace kelvo::sessions {
namespace {

// A document without "entries" yields an empty array here, not an error, because Qt turns an
// undefined value into an empty array.
QJsonArray SimEntries(const QJsonDocument& sim) {
    return sim.object().value(QStringLiteral("entries")).toArray();
}

// The contacts as a restore gives them back: a backup file keeps each text
// without the white space around it and at most 5000 code units of it.
QJsonArray AsRestored(const QJsonArray& contacts) {
    // Counted in QChar units, as QString::left counts, so a character outside the basic plane uses
    // two of the 5000.
    constexpr qsizetype kMaxTextUnits = 5000;
    QJsonArray restored;
    for (const QJsonValue& value : contacts) {
        QJsonObject contact = value.toObject();
        QJsonArray texts;
        // Trimming comes before cutting: two spaces followed by 5000 letters keep all 5000
        // letters, while cutting first would lose the last two. Values that are not strings pass
        // through unchanged, so the array keeps its length and positions.
        for (const QJsonValue& text : contact.value(QStringLiteral("texts")).toArray())
            texts.append(text.isString() ? QJsonValue(text.toString().trimmed().left(kMaxTextUnits))
                                         : text);
        // Replaces the array in the local copy, so the caller's contacts stay as they were. A
        // contact that had no "texts" gets an empty array.
        contact.insert(QStringLiteral("texts"), texts);
        restored.append(contact);
    }
    return restored;
}

// The card's entries in their order, without their places: a restore
// writes each entry to the first free place.
QJsonArray WithoutPlaces(const QJsonArray& entries) {
    QJsonArray kept;
    for (const QJsonValue& value : entries) {
        QJsonObject entry = value.toObject();
        // Only the place is dropped. The other fields and the order of the entries still count
        // when two cards are compared.
        entry.remove(QStringLiteral("place"));
        kept.append(entry);
    }
    return kept;
}

// Name and number of each entry, whatever place it has.
QSet<QString> NamesAndNumbers(const QJsonArray& entries) {
    // Being a set, it folds equal pairs into one and forgets the order. It therefore suits a test
    // of where entries come from, not of how many there are.
    QSet<QString> pairs;
    for (const QJsonValue& entry : entries)
        pairs.insert(entry[QStringLiteral("name")].toString() + QLatin1Char('\n') +
                     entry[QStringLiteral("number")].toString());
    return pairs;
}

// The third line of "Restore Complete" for this many entries left out.
QString OddCountLine(qsizetype left) {
    if (left == 0) return {};
    if (left == 1) return Text(resources::kTextOddCountOne);
    return Text(resources::kTextOddCountMany).replace(QStringLiteral("%d"), QString::number(left));
}

TEST(RestoreSession, ChangedContactsComeBackExactly) {
    EmulatedHandheld phone(Home().Scratch() + QStringLiteral("/phone"), {QStringLiteral("--demo")});
    ASSERT_TRUE(phone.IsMade()) << phone.NewOutput().toStdString();
    const std::optional<QJsonArray> contacts = phone.Contacts();
    const std::optional<QJsonDocument> sim = phone.Sim();
    ASSERT_TRUE(contacts && sim);
    ASSERT_TRUE(phone.Cradle());

    ProgramSession session;
    const ProgramRun run = session.Play([&](app::CMainDialog& window) {
        QString why;
        ASSERT_TRUE(
            BackUp(window, {true, true, QStringLiteral("before-the-change")}, nullptr, &why))
            << why.toStdString();
        ASSERT_EQ(Captions(session.TakeNewBoxes()),
                  QStringList{Text(resources::kTextBackupCompleteCaption)});

        // Meanwhile, on the handheld: contacts lost, others added, the card changed.
        ASSERT_TRUE(phone.Run(QStringLiteral("contacts"), {QStringLiteral("clear")}).Ok());
        for (const char* person : {"Stranger", "Newcomer"})
            ASSERT_TRUE(phone
                            .Run(QStringLiteral("contacts"),
                                 {QStringLiteral("add"),
                                  QStringLiteral("FirstName=%1").arg(QLatin1String(person)),
                                  QStringLiteral("MobileTelephoneNumber=+1 555 0100")})
                            .Ok());
        ASSERT_TRUE(phone.Run(QStringLiteral("sim"), {QStringLiteral("clear")}).Ok());
        ASSERT_TRUE(
            phone
                .Run(QStringLiteral("sim"), {QStringLiteral("add"), QStringLiteral("Somebody"),
                                             QStringLiteral("+15550199")})
                .Ok());
        ASSERT_FALSE(SameJson(phone.Contacts(), contacts));

        ASSERT_TRUE(Restore(window, 0, &why)) << why.toStdString();
        const std::vector<app::ShownMessageBox> boxes = session.TakeNewBoxes();
        ASSERT_EQ(Captions(boxes), (QStringList{Text(resources::kTextRestoreConfirmCaption),
                                                Text(resources::kTextRestoreCompleteCaption)}));
        EXPECT_EQ(boxes.back().lines[2], Text(resources::kTextResetDeviceLine))
            << "nothing was left out";
    });
    ASSERT_TRUE(run.windowShown);

    EXPECT_TRUE(SameJson(phone.Contacts(), AsRestored(*contacts)));
    const std::optional<QJsonDocument> simAfter = phone.Sim();
    ASSERT_TRUE(simAfter);
    EXPECT_TRUE(SameJson(WithoutPlaces(SimEntries(*simAfter)), WithoutPlaces(SimEntries(*sim))));
}

// Rows of the restore page's list that hold safety copies, newest first as
// the list shows them.
std::vector<int> SafetyCopyRows(const app::CMainDialog& window) {
    std::vector<int> rows;
    const app::Catalogue& catalogue = window.Restore().Catalogue();
    for (std::size_t row = 0; row < catalogue.size(); ++row)
        if (app::DisplayName(catalogue[row].path).startsWith(QStringLiteral("Before restore ")))
            rows.push_back(static_cast<int>(row));
    return rows;
}

TEST(RestoreSession, TheSafetyCopyJoinsTheListAndRestoringItUndoesTheRestore) {
    EmulatedHandheld phone(Home().Scratch() + QStringLiteral("/phone"), {QStringLiteral("--demo")});
    ASSERT_TRUE(phone.IsMade()) << phone.NewOutput().toStdString();
    ASSERT_TRUE(phone.Cradle());
    std::optional<QJsonArray> replaced;
    std::optional<QJsonDocument> replacedSim;

    ProgramSession session;
    const ProgramRun run = session.Play([&](app::CMainDialog& window) {
        QString why;
        ASSERT_TRUE(BackUp(window, {true, true, QStringLiteral("older")}, nullptr, &why))
            << why.toStdString();
        ASSERT_EQ(Captions(session.TakeNewBoxes()),
                  QStringList{Text(resources::kTextBackupCompleteCaption)});

        // What the handheld holds when the wrong file is restored over it.
        ASSERT_TRUE(phone
                        .Run(QStringLiteral("contacts"),
                             {QStringLiteral("add"), QStringLiteral("FirstName=Newcomer"),
                              QStringLiteral("MobileTelephoneNumber=+1 555 0100")})
                        .Ok());
        ASSERT_TRUE(
            phone
                .Run(QStringLiteral("sim"), {QStringLiteral("add"), QStringLiteral("Somebody"),
                                             QStringLiteral("+15550199")})
                .Ok());
        replaced = phone.Contacts();
        replacedSim = phone.Sim();
        ASSERT_TRUE(replaced && replacedSim);

        ASSERT_TRUE(PressControl(window, kRestorePageButton));
        ASSERT_TRUE(SafetyCopyRows(window).empty());
        ASSERT_TRUE(Restore(window, 0, &why)) << why.toStdString();
        ASSERT_EQ(Captions(session.TakeNewBoxes()),
                  (QStringList{Text(resources::kTextRestoreConfirmCaption),
                               Text(resources::kTextRestoreCompleteCaption)}));
        ASSERT_FALSE(SameJson(phone.Contacts(), AsRestored(*replaced)));

        // The safety copy is in the list at once; restoring it is the undo.
        const std::vector<int> copies = SafetyCopyRows(window);
        ASSERT_EQ(copies.size(), 1u);
        ASSERT_EQ(window.Restore().List()->count(),
                  static_cast<int>(window.Restore().Catalogue().size()));
        ASSERT_TRUE(Restore(window, copies.front(), &why)) << why.toStdString();
        ASSERT_EQ(Captions(session.TakeNewBoxes()),
                  (QStringList{Text(resources::kTextRestoreConfirmCaption),
                               Text(resources::kTextRestoreCompleteCaption)}));
        // The undo kept a safety copy of its own.
        EXPECT_EQ(SafetyCopyRows(window).size(), 2u);
    });
    ASSERT_TRUE(run.windowShown);

    ASSERT_TRUE(replaced && replacedSim);
    EXPECT_TRUE(SameJson(phone.Contacts(), AsRestored(*replaced)));
    const std::optional<QJsonDocument> simAfter = phone.Sim();
    ASSERT_TRUE(simAfter);
    EXPECT_TRUE(
        SameJson(WithoutPlaces(SimEntries(*simAfter)), WithoutPlaces(SimEntries(*replacedSim))));
}

TEST(RestoreSession, OntoASmallerSimTheCardIsFilledAndTheRestCounted) {
    EmulatedHandheld oldPhone(Home().Scratch() + QStringLiteral("/old-phone"),
                              {QStringLiteral("--demo")});
    ASSERT_TRUE(oldPhone.IsMade()) << oldPhone.NewOutput().toStdString();
    const std::optional<QJsonArray> contacts = oldPhone.Contacts();
    const std::optional<QJsonDocument> sim = oldPhone.Sim();
    ASSERT_TRUE(contacts && sim);
    const QJsonArray oldEntries = SimEntries(*sim);
    constexpr qsizetype kSmallCard = 10;
    ASSERT_GT(oldEntries.size(), kSmallCard + 1) << "the sample card must not fit the small one";

    EmulatedHandheld newPhone(
        Home().Scratch() + QStringLiteral("/new-phone"),
        {QStringLiteral("--contacts"), QStringLiteral("3"), QStringLiteral("--sim-entries"),
         QStringLiteral("2"), QStringLiteral("--sim-places"), QString::number(kSmallCard)});
    ASSERT_TRUE(newPhone.IsMade()) << newPhone.NewOutput().toStdString();

    ASSERT_TRUE(oldPhone.Cradle());
    ProgramSession session;
    const ProgramRun run = session.Play([&](app::CMainDialog& window) {
        QString why;
        ASSERT_TRUE(BackUp(window, {true, true, QStringLiteral("old-phone")}, nullptr, &why))
            << why.toStdString();
        ASSERT_EQ(Captions(session.TakeNewBoxes()),
                  QStringList{Text(resources::kTextBackupCompleteCaption)});

        // The user cradles the new handheld instead.
        oldPhone.Uncradle();
        ASSERT_TRUE(newPhone.Cradle());
        ASSERT_TRUE(Restore(window, 0, &why)) << why.toStdString();
        const std::vector<app::ShownMessageBox> boxes = session.TakeNewBoxes();
        ASSERT_EQ(Captions(boxes), (QStringList{Text(resources::kTextRestoreConfirmCaption),
                                                Text(resources::kTextRestoreCompleteCaption)}));
        EXPECT_EQ(boxes.back().lines[2], Text(resources::kTextResetDeviceLine) + u' ' +
                                             OddCountLine(oldEntries.size() - kSmallCard));
    });
    ASSERT_TRUE(run.windowShown);

    EXPECT_TRUE(SameJson(newPhone.Contacts(), AsRestored(*contacts)));
    const std::optional<QJsonDocument> newSim = newPhone.Sim();
    ASSERT_TRUE(newSim);
    const QJsonArray newEntries = SimEntries(*newSim);
    EXPECT_EQ(newEntries.size(), kSmallCard);
    EXPECT_TRUE(NamesAndNumbers(oldEntries).contains(NamesAndNumbers(newEntries)))
        << "every entry on the new card comes from the backup";
    EXPECT_EQ(newPhone.StatusValue(QStringLiteral("OddCount")),
              std::optional<quint32>(static_cast<quint32>(oldEntries.size() - kSmallCard)));
}

TEST(RestoreSession, AFileMadeElsewhereIsAddedAndRestored) {
    EmulatedHandheld phone(Home().Scratch() + QStringLiteral("/phone"), {QStringLiteral("--demo")});
    ASSERT_TRUE(phone.IsMade()) << phone.NewOutput().toStdString();
    const std::optional<QJsonArray> contacts = phone.Contacts();
    ASSERT_TRUE(contacts);
    ASSERT_TRUE(phone.Cradle());
    // A backup made with the command line, somewhere the window never looked:
    // one catalogue for both, so the window lists it.
    const QString file = Home().Scratch() + QStringLiteral("/from-the-command-line.cvs");
    const CommandResult made =
        RunProgram(QStringLiteral(KELVO_COMMAND_PROGRAM),
                   {QStringLiteral("backup"), QStringLiteral("--device"), file});
    ASSERT_TRUE(made.Ok()) << made.output.toStdString();
    ASSERT_TRUE(phone.Run(QStringLiteral("contacts"), {QStringLiteral("clear")}).Ok());

    ProgramSession session;
    session.AnswerFileDialogs({QStringList{file}});
    const ProgramRun run = session.Play([&](app::CMainDialog& window) {
        ASSERT_TRUE(PressControl(window, kRestorePageButton));
        ASSERT_EQ(window.Restore().List()->count(), 1);
        EXPECT_EQ(window.Restore().Catalogue().front().path, file);
        // Added again, it is still listed once.
        ASSERT_TRUE(PressControl(window, kAddButton));
        ASSERT_EQ(window.Restore().List()->count(), 1);
        QString why;
        ASSERT_TRUE(Restore(window, 0, &why)) << why.toStdString();
        EXPECT_EQ(Captions(session.TakeNewBoxes()),
                  (QStringList{Text(resources::kTextRestoreConfirmCaption),
                               Text(resources::kTextRestoreCompleteCaption)}));
    });
    ASSERT_TRUE(run.windowShown);
    EXPECT_TRUE(SameJson(phone.Contacts(), AsRestored(*contacts)));

    // The added file stays in the catalogue, below the safety copy of what
    // the restore replaced.
    const ProgramRun again = session.Play([&](app::CMainDialog& window) {
        ASSERT_EQ(window.Restore().Catalogue().size(), 2u);
        EXPECT_EQ(window.Restore().Catalogue().back().path, file);
    });
    EXPECT_TRUE(again.windowShown);
}
// One catalogue for the window and kelvo: the safety copy `kelvo restore`
// makes and the automatic backup `kelvo backup --auto` makes join the list;
// taken off it, they stay off whatever kelvo does next, while the records
// kelvo needs (the digest before a restore, the last automatic backup)
// still hold.
TEST(RestoreSession, ALineTakenOffTheListStaysOffWhateverKelvoDoesNext) {
    EmulatedHandheld phone(Home().Scratch() + QStringLiteral("/phone"), {QStringLiteral("--demo")});
    ASSERT_TRUE(phone.IsMade()) << phone.NewOutput().toStdString();
    ASSERT_TRUE(phone.Cradle());
    const QString kelvo = QStringLiteral(KELVO_COMMAND_PROGRAM);
    const QString file = Home().Scratch() + QStringLiteral("/kept.cvs");
    const QStringList restore{QStringLiteral("restore"), QStringLiteral("--yes"), file};
    const QStringList autoBackup{QStringLiteral("backup"), QStringLiteral("--auto")};
    const CommandResult backedUp = RunProgram(
        kelvo,
        {QStringLiteral("backup"), QStringLiteral("--device"), QStringLiteral("--sim"), file});
    ASSERT_TRUE(backedUp.Ok()) << backedUp.output.toStdString();
    const CommandResult restored = RunProgram(kelvo, restore);
    ASSERT_TRUE(restored.Ok()) << restored.output.toStdString();
    const CommandResult made = RunProgram(kelvo, autoBackup);
    ASSERT_TRUE(made.Ok()) << made.output.toStdString();

    ProgramSession session;
    QStringList removed;
    const ProgramRun first = session.Play([&](app::CMainDialog& window) {
        // Keys go to the active window.
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        ASSERT_TRUE(PressControl(window, kRestorePageButton));
        QListWidget* list = window.Restore().List();
        ASSERT_EQ(list->count(), 3) << "the backup, the safety copy and the automatic backup";
        // Both made by kelvo are newer than the backup, so they lead the list.
        for (int k = 0; k < 2; ++k) {
            removed << window.Restore().Catalogue().front().path;
            ASSERT_TRUE(ClickRow(list, 0));
            list->setFocus();
            QTest::keyClick(list, Qt::Key_Delete);
        }
        ASSERT_EQ(list->count(), 1);
        EXPECT_EQ(window.Restore().Catalogue().front().path, file);
    });
    ASSERT_TRUE(first.windowShown);

    // The contacts are those of the removed automatic backup, still known as
    // the last one; the digest check passes the unchanged backup, so the
    // restore is made, with a new safety copy.
    const CommandResult same = RunProgram(kelvo, autoBackup);
    ASSERT_TRUE(same.Ok()) << same.output.toStdString();
    EXPECT_TRUE(same.output.contains(
        Text(resources::kTextSameAsLastAutomaticBackup).section(u'%', 0, 0).trimmed()))
        << same.output.toStdString();
    const CommandResult again = RunProgram(kelvo, restore);
    ASSERT_TRUE(again.Ok()) << again.output.toStdString();

    const ProgramRun second = session.Play([&](app::CMainDialog& window) {
        ASSERT_TRUE(PressControl(window, kRestorePageButton));
        ASSERT_EQ(window.Restore().List()->count(), 2) << "the backup and the new safety copy";
        for (const app::CatalogueEntry& entry : window.Restore().Catalogue()) {
            EXPECT_FALSE(removed.contains(entry.path)) << entry.path.toStdString();
            EXPECT_TRUE(QFile::exists(entry.path));
        }
    });
    ASSERT_TRUE(second.windowShown);
    for (const QString& path : removed) EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
}

TEST(RestoreSession, AFileCutShortIsRefusedAndTheHandheldKeepsItsContacts) {
    EmulatedHandheld phone(Home().Scratch() + QStringLiteral("/phone"), {QStringLiteral("--demo")});
    ASSERT_TRUE(phone.IsMade()) << phone.NewOutput().toStdString();
    ASSERT_TRUE(phone.Cradle());
    // A whole backup, then a copy of its first half, as an interrupted copy leaves it.
    const QString whole = Home().Scratch() + QStringLiteral("/whole.cvs");
    const QString half = Home().Scratch() + QStringLiteral("/half.cvs");
    const CommandResult made = RunProgram(
        QStringLiteral(KELVO_COMMAND_PROGRAM),
        {QStringLiteral("backup"), QStringLiteral("--device"), QStringLiteral("--sim"), whole});
    ASSERT_TRUE(made.Ok()) << made.output.toStdString();
    QFile source(whole);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    QFile cut(half);
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    ASSERT_EQ(cut.write(bytes.left(bytes.size() / 2)), bytes.size() / 2);
    cut.close();
    const std::optional<QJsonArray> contacts = phone.Contacts();
    const std::optional<QJsonDocument> sim = phone.Sim();
    ASSERT_TRUE(contacts && sim);

    ProgramSession session;
    session.AnswerFileDialogs({QStringList{half}});
    const ProgramRun run = session.Play([&](app::CMainDialog& window) {
        ASSERT_TRUE(PressControl(window, kRestorePageButton));
        ASSERT_TRUE(PressControl(window, kAddButton));
        QString why;
        ASSERT_TRUE(Restore(window, 0, &why)) << why.toStdString();
        const std::vector<app::ShownMessageBox> boxes = session.TakeNewBoxes();
        ASSERT_EQ(Captions(boxes), QStringList{Text(resources::kTextInvalidFileCaption)});
        EXPECT_EQ(boxes.front().lines[0], Text(resources::kTextInvalidFileLine));
    });
    ASSERT_TRUE(run.windowShown);
    EXPECT_TRUE(SameJson(phone.Contacts(), contacts));
    const std::optional<QJsonDocument> simAfter = phone.Sim();
    ASSERT_TRUE(simAfter);
    EXPECT_TRUE(SameJson(SimEntries(*simAfter), SimEntries(*sim)));
}

}  // namespace
}  // namespace kelvo::sessions
