// kelvo_grab_pages OUTPUT_FOLDER [backup|network NAME]: pictures of the
// program for its README, taken from the real program against an emulated
// handheld with the sample contacts, in a home of its own
// (scripts/grab-screenshots.sh runs it offscreen). Writes backup-page.png,
// backup-progress.png, backup-complete.png, restore-page.png,
// restore-menu.png, contacts-window.png, address-book.png,
// restore-confirm.png, handheld-busy.png and network-page.png; with a page and NAME only
// that page, under that name (for pictures in another language or at
// another scale, which the environment chooses).

#include <CAddressBookDialog.h>
#include <CContactsWindow.h>
#include <CProgressDialog.h>
#include <MainDialogLayout.h>
#include <kelvo/base/dialog_result.h>
#include <kelvo/resources/Texts.h>
#include <kelvo/skin/CCheckTreeCtrl.h>
#include <kelvo/skin/CTreeItemStore.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItemIterator>
#include <cstdio>
#include <memory>

#include "EmulatedHandheld.h"
#include "PictureStandIns.h"
#include "ProgramSession.h"
#include "SessionHome.h"
#include "SessionSteps.h"
#include "UserActions.h"

namespace {

using namespace kelvo::sessions;
namespace app = kelvo::app;

// How long a window may take to show what it reads or looks for.
constexpr int kWaitMs = 15000;

bool Save(const QImage& image, const QDir& folder, const char* name) {
    const QString path = folder.filePath(QString::fromLatin1(name));
    if (image.isNull() || !image.save(path)) {
        std::fprintf(stderr, "kelvo_grab_pages: could not take %s\n", name);
        return false;
    }
    std::printf("%s\n", qPrintable(QDir::cleanPath(path)));
    return true;
}

// The last box shown, when it is the one with this caption: a picture of
// another (a failure's) is no picture of it.
bool SaveBox(const ProgramSession& session, kelvo::resources::TextId caption, const QDir& folder,
             const char* name) {
    const QString wanted = kelvo::resources::LoadText(caption);
    if (session.Boxes().empty() || session.Boxes().back().caption != wanted) {
        std::fprintf(stderr, "kelvo_grab_pages: %s: the last box was not \"%s\" but \"%s\"\n", name,
                     qPrintable(wanted),
                     session.Boxes().empty() ? "" : qPrintable(session.Boxes().back().caption));
        return false;
    }
    return Save(session.Boxes().back().image, folder, name);
}

// The operator a user in the first country of the list would choose.
QString FirstOperator(kelvo::skin::CCheckTreeCtrl& tree) {
    for (QTreeWidgetItemIterator it(&tree); *it != nullptr; ++it) {
        const kelvo::skin::CheckTreeItem* record = kelvo::skin::CCheckTreeCtrl::RecordOf(*it);
        if (record != nullptr && !record->m_strKey.isEmpty()) return record->m_strKey;
    }
    return {};
}

// Opens the network page and checks the first operator.
bool ChooseFirstOperator(app::CMainDialog& window) {
    if (!PressControl(window, kNetworkPageButton) || window.Network().Tree() == nullptr)
        return false;
    const QString key = FirstOperator(*window.Network().Tree());
    QTreeWidgetItem* chosen = nullptr;
    for (QTreeWidgetItemIterator it(window.Network().Tree()); *it != nullptr; ++it) {
        const kelvo::skin::CheckTreeItem* record = kelvo::skin::CCheckTreeCtrl::RecordOf(*it);
        if (record != nullptr && record->m_strKey == key) chosen = *it;
    }
    return ClickCheckPicture(window.Network().Tree(), chosen);
}

// The window with its popup menu over it where it opened: each is a
// window of its own, so neither grab holds the other.
QImage WindowWithMenu(QWidget& window, QMenu& menu) {
    QPixmap picture = window.grab();
    QPainter painter(&picture);
    painter.drawPixmap(window.mapFromGlobal(menu.pos()), menu.grab());
    painter.end();
    return picture.toImage();
}

QAction* ActionNamed(QWidget& owner, kelvo::resources::TextId text) {
    const QString wanted = kelvo::resources::LoadText(text);
    for (QAction* action : owner.actions())
        if (action->text() == wanted) return action;
    return nullptr;
}

// The restore list's context menu, opened with the Menu key at the chosen
// line, over the window; closed again with Escape.
QImage GrabContextMenu(app::CMainDialog& window) {
    QListWidget* list = window.Restore().List();
    QImage picture;
    QTimer look;
    look.setInterval(10);
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr || !menu->isVisible()) return;
        look.stop();
        picture = WindowWithMenu(window, *menu);
        QTest::keyClick(menu, Qt::Key_Escape);
    });
    look.start();
    list->setFocus(Qt::OtherFocusReason);
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(3, 3),
                              list->mapToGlobal(QPoint(3, 3)), Qt::NoModifier);
    QApplication::sendEvent(list, &menuKey);
    look.stop();
    return picture;
}

// The contacts window of the chosen backup, once it has read the file.
QImage GrabContactsWindow(app::CMainDialog& window) {
    auto* show = qobject_cast<QAbstractButton*>(window.Control(app::MainId::ShowContacts));
    if (!Press(show)) return {};
    app::CContactsWindow* contacts = window.Restore().ContactsWindow();
    if (contacts == nullptr ||
        !QTest::qWaitFor([&] { return contacts->IsRead() && contacts->isVisible(); }, kWaitMs))
        return {};
    QCoreApplication::processEvents();
    const QImage picture = contacts->grab().toImage();
    contacts->close();
    return picture;
}

// "Send to address book..." on the chosen backup: the dialog filled in,
// its books found and the first chosen; then Cancel. The window keeps
// `passwords` as its secret store from now on.
QImage GrabAddressBook(app::CMainDialog& window, MemoryPasswords& passwords) {
    window.Restore().SetAddressBookServer(std::make_shared<PictureAddressBooks>(), &passwords);
    QImage picture;
    const QMetaObject::Connection shown = QObject::connect(
        &window.Restore(), &app::RestorePage::AddressBookDialogShown,
        [&](app::CAddressBookDialog* dialog) {
            // Played once the dialog's own run is under way.
            QTimer::singleShot(0, dialog, [&picture, dialog] {
                if (TypeInto(dialog->ServerField(), QStringLiteral("https://dav.example.org/")) &&
                    TypeInto(dialog->UserField(), QStringLiteral("ada")) &&
                    TypeInto(dialog->PasswordField(), QStringLiteral("app-password")) &&
                    Press(dialog->FindButton()) &&
                    QTest::qWaitFor([dialog] { return dialog->BookList()->count() > 0; },
                                    kWaitMs) &&
                    ClickRow(dialog->BookList(), 0)) {
                    QCoreApplication::processEvents();
                    picture = dialog->grab().toImage();
                }
                dialog->reject();
            });
        });
    if (QAction* send =
            ActionNamed(*window.Restore().List(), kelvo::resources::kTextSendToAddressBook);
        send != nullptr && send->isEnabled())
        send->trigger();
    QObject::disconnect(shown);
    return picture;
}

// The box the window's own backup shows while `kelvo backup` is at work on
// the handheld: its output file is kept from opening until the box is seen.
QImage GrabBusyBox(app::CMainDialog& window, const EmulatedHandheld& phone,
                   const ProgramSession& session) {
    const QString hold = QStringLiteral("fs.hold:\\Windows\\BackupContacts.cvs");
    if (!phone.Run(QStringLiteral("fault"), {QStringLiteral("set"), hold}).Ok()) return {};
    QProcess other;
    other.setProcessChannelMode(QProcess::MergedChannels);
    other.start(QStringLiteral(KELVO_COMMAND_PROGRAM),
                {QStringLiteral("backup"), QStringLiteral("--device"),
                 Home().Scratch() + QStringLiteral("/Backup of the other program.cvs")});
    QImage picture;
    if (other.waitForStarted() &&
        QTest::qWaitFor(
            [&] { return phone.StatusValue(QStringLiteral("BackupFlag")) == kFlagRunning; },
            kWaitMs)) {
        const std::size_t before = session.Boxes().size();
        // "the handheld is busy with a backup (started ...", begun with a capital.
        const QString busy =
            kelvo::resources::LoadText(kelvo::resources::kTextBusyBackup).section(u'%', 0, 0);
        if (ChooseBackup(window, {true, false, QStringLiteral("Contacts_later")}, nullptr) &&
            PressControl(window, kBackupButton) && session.Boxes().size() > before &&
            session.Boxes().back().lines[0].startsWith(busy, Qt::CaseInsensitive))
            picture = session.Boxes().back().image;
    }
    const bool cleared = phone.Run(QStringLiteral("fault"), {QStringLiteral("clear"), hold}).Ok();
    if (!cleared || !other.waitForFinished(kWaitMs)) other.kill();
    other.waitForFinished();
    return cleared ? picture : QImage();
}

// The offscreen platform says which window features it lacks (masks,
// size hints); the pictures do not need them, so that is not news.
void QuietAboutOffscreenLimits(QtMsgType type, const QMessageLogContext& context,
                               const QString& message) {
    if (message.startsWith(QStringLiteral("This plugin does not support"))) return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

// One page alone, under `name`.
struct OnePage {
    QString page;  // "backup" or "network"; empty: every picture
    QString name;
};

int Grab(const QDir& out, const OnePage& only) {
    EmulatedHandheld phone(Home().Scratch() + QStringLiteral("/phone"), {QStringLiteral("--demo")});
    if (!phone.IsMade() || !phone.Cradle()) {
        std::fprintf(stderr, "kelvo_grab_pages: no emulated handheld: %s\n",
                     qPrintable(phone.NewOutput()));
        return 1;
    }
    bool ok = true;
    MemoryPasswords passwords;  // outlives the window, which keeps it
    ProgramSession session;
    // The restore question is answered Cancel: the picture is all it is for.
    session.AnswerBoxes({kelvo::base::IDOK, kelvo::base::IDOK, kelvo::base::IDCANCEL});
    const ProgramRun run = session.Play([&](app::CMainDialog& window) {
        QString why;
        const auto step = [&](bool done, const char* what = nullptr) {
            if (!done)
                std::fprintf(stderr, "kelvo_grab_pages: %s\n",
                             what != nullptr ? what : qPrintable(why));
            ok = ok && done;
            return done;
        };
        if (only.page == QLatin1String("network")) {
            if (!step(ChooseFirstOperator(window), "no operator can be chosen")) return;
            ok = Save(window.grab().toImage(), out, qPrintable(only.name)) && ok;
            return;
        }
        if (!only.page.isEmpty()) {
            if (!step(ChooseBackup(window, {true, true, QStringLiteral("Contacts_all")}, &why)))
                return;
            ok = Save(window.grab().toImage(), out, qPrintable(only.name)) && ok;
            return;
        }
        // An older backup of the handheld alone, so the restore list has two lines.
        if (!step(BackUp(window, {true, false, QStringLiteral("Contacts_older")}, nullptr, &why)))
            return;

        // The backup page with both stores chosen, the backup under way and its report.
        if (!step(ChooseBackup(window, {true, true, QStringLiteral("Contacts_all")}, &why))) return;
        ok = Save(window.grab().toImage(), out, "backup-page.png") && ok;
        QImage progress;
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<app::CProgressDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->isVisible()) return;
            // Keep a picture with the bar part-way if there is one.
            const int value = dialog->Bar() != nullptr ? dialog->Bar()->value() : 0;
            if (progress.isNull() || (value > 0 && value < 100))
                progress = dialog->grab().toImage();
        });
        watch.start();
        // The agent's output file is busy for a moment, so that the
        // progress window stays long enough to be seen, however fast the
        // backup is.
        if (!step(phone
                      .Run(QStringLiteral("fault"),
                           {QStringLiteral("set"),
                            QStringLiteral("fs.busy:\\Windows\\BackupContacts.cvs"),
                            QStringLiteral("500")})
                      .Ok(),
                  "the handheld did not take the fault") ||
            !step(PressControl(window, kBackupButton)))
            return;
        watch.stop();
        ok = Save(progress, out, "backup-progress.png") && ok;
        ok = SaveBox(session, kelvo::resources::kTextBackupCompleteCaption, out,
                     "backup-complete.png") &&
             ok;

        // The restore page with the new backup chosen: its date, size and
        // counts under the list; the list's menu; the backup's contacts; the
        // address-book dialog; and the question before a restore.
        if (!step(PressControl(window, kRestorePageButton)) ||
            !step(ClickRow(window.Restore().List(), 0), "the restore list's first line"))
            return;
        ok = Save(window.grab().toImage(), out, "restore-page.png") && ok;
        ok = Save(GrabContextMenu(window), out, "restore-menu.png") && ok;
        ok = Save(GrabContactsWindow(window), out, "contacts-window.png") && ok;
        ok = Save(GrabAddressBook(window, passwords), out, "address-book.png") && ok;
        if (!step(Restore(window, 0, &why))) return;
        ok = SaveBox(session, kelvo::resources::kTextRestoreConfirmCaption, out,
                     "restore-confirm.png") &&
             ok;

        ok = Save(GrabBusyBox(window, phone, session), out, "handheld-busy.png") && ok;

        // The network page with an operator chosen.
        if (!step(ChooseFirstOperator(window), "no operator can be chosen")) return;
        ok = Save(window.grab().toImage(), out, "network-page.png") && ok;
    });
    if (!run.windowShown) {
        std::fprintf(stderr, "kelvo_grab_pages: the main window did not open\n");
        return 1;
    }
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    OnePage only;
    if (argc == 4) only = {QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3])};
    if ((argc != 2 && argc != 4) || (argc == 4 && only.page != QLatin1String("backup") &&
                                     only.page != QLatin1String("network"))) {
        std::fprintf(stderr, "usage: kelvo_grab_pages OUTPUT_FOLDER [backup|network NAME]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // A home of the same name every time, so that pictures differ only
    // where the program does. The home speaks English; a caller's LC_ALL
    // chooses another language.
    const QByteArray language = qgetenv("LC_ALL");
    UseHomeAt(QDir::tempPath() + QStringLiteral("/kelvo-assistant-pictures"));
    if (!Home().IsValid()) return 1;
    if (!language.isEmpty()) {
        qputenv("LC_ALL", language);
        qunsetenv("LANGUAGE");
    }
    // The automatic backup's tick box as a user with systemd sees it.
    if (!StandInSystemctl(Home().Scratch() + QStringLiteral("/bin"))) return 1;
    qInstallMessageHandler(QuietAboutOffscreenLimits);
    QApplication application(argc, argv);
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(out.path())) return 1;
    return Grab(out, only);
}
