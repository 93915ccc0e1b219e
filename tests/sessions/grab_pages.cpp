// kelvo_grab_pages OUTPUT_FOLDER [BACKUP_PAGE_NAME]: pictures of the
// program for its README, taken from the real program against an emulated
// handheld with the sample contacts, in a home of its own
// (scripts/grab-screenshots.sh runs it offscreen). Writes backup-page.png,
// backup-progress.png, backup-complete.png, restore-page.png,
// restore-confirm.png and network-page.png; with BACKUP_PAGE_NAME only the
// backup page, under that name (for pictures in another language or at
// another scale, which the environment chooses).

#include <CProgressDialog.h>
#include <kelvo/base/dialog_result.h>
#include <kelvo/skin/CCheckTreeCtrl.h>
#include <kelvo/skin/CTreeItemStore.h>

#include <QApplication>
#include <QDir>
#include <QProgressBar>
#include <QTimer>
#include <QTreeWidgetItemIterator>
#include <cstdio>

#include "EmulatedHandheld.h"
#include "ProgramSession.h"
#include "SessionHome.h"
#include "SessionSteps.h"
#include "UserActions.h"

namespace {

using namespace kelvo::sessions;

bool Save(const QImage& image, const QDir& folder, const char* name) {
    const QString path = folder.filePath(QString::fromLatin1(name));
    if (image.isNull() || !image.save(path)) {
        std::fprintf(stderr, "kelvo_grab_pages: could not take %s\n", name);
        return false;
    }
    std::printf("%s\n", qPrintable(QDir::cleanPath(path)));
    return true;
}

// The operator a user in the first country of the list would choose.
QString FirstOperator(kelvo::skin::CCheckTreeCtrl& tree) {
    for (QTreeWidgetItemIterator it(&tree); *it != nullptr; ++it) {
        const kelvo::skin::CheckTreeItem* record = kelvo::skin::CCheckTreeCtrl::RecordOf(*it);
        if (record != nullptr && !record->m_strKey.isEmpty()) return record->m_strKey;
    }
    return {};
}

// The offscreen platform says which window features it lacks (masks,
// size hints); the pictures do not need them, so that is not news.
void QuietAboutOffscreenLimits(QtMsgType type, const QMessageLogContext& context,
                               const QString& message) {
    if (message.startsWith(QStringLiteral("This plugin does not support"))) return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

int Grab(const QDir& out, const QString& backupPageOnly) {
    EmulatedHandheld phone(Home().Scratch() + QStringLiteral("/phone"), {QStringLiteral("--demo")});
    if (!phone.IsMade() || !phone.Cradle()) {
        std::fprintf(stderr, "kelvo_grab_pages: no emulated handheld: %s\n",
                     qPrintable(phone.NewOutput()));
        return 1;
    }
    bool ok = true;
    ProgramSession session;
    // The restore question is answered Cancel: the picture is all it is for.
    session.AnswerBoxes({kelvo::base::IDOK, kelvo::base::IDOK, kelvo::base::IDCANCEL});
    const ProgramRun run = session.Play([&](kelvo::app::CMainDialog& window) {
        QString why;
        const auto step = [&](bool done) {
            if (!done) std::fprintf(stderr, "kelvo_grab_pages: %s\n", qPrintable(why));
            ok = ok && done;
            return done;
        };
        if (!backupPageOnly.isEmpty()) {
            if (!step(ChooseBackup(window, {true, true, QStringLiteral("Contacts_all")}, &why)))
                return;
            ok = Save(window.grab().toImage(), out, qPrintable(backupPageOnly)) && ok;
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
            auto* dialog =
                qobject_cast<kelvo::app::CProgressDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->isVisible()) return;
            // Keep a picture with the bar part-way if there is one.
            const int value = dialog->Bar() != nullptr ? dialog->Bar()->value() : 0;
            if (progress.isNull() || (value > 0 && value < 100))
                progress = dialog->grab().toImage();
        });
        watch.start();
        if (!step(PressControl(window, kBackupButton))) return;
        watch.stop();
        ok = Save(progress, out, "backup-progress.png") && ok;
        ok = !session.Boxes().empty() &&
             Save(session.Boxes().back().image, out, "backup-complete.png") && ok;

        // The restore page with both backups, and the question before a restore.
        if (!step(PressControl(window, kRestorePageButton))) return;
        ok = Save(window.grab().toImage(), out, "restore-page.png") && ok;
        if (!step(Restore(window, 0, &why))) return;
        ok = Save(session.Boxes().back().image, out, "restore-confirm.png") && ok;

        // The network page with an operator chosen.
        if (!step(PressControl(window, kNetworkPageButton)) || window.Network().Tree() == nullptr)
            return;
        const QString key = FirstOperator(*window.Network().Tree());
        QTreeWidgetItem* chosen = nullptr;
        for (QTreeWidgetItemIterator it(window.Network().Tree()); *it != nullptr; ++it) {
            const kelvo::skin::CheckTreeItem* record = kelvo::skin::CCheckTreeCtrl::RecordOf(*it);
            if (record != nullptr && record->m_strKey == key) chosen = *it;
        }
        if (!step(ClickCheckPicture(window.Network().Tree(), chosen))) return;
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
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: kelvo_grab_pages OUTPUT_FOLDER [BACKUP_PAGE_NAME]\n");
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
    qInstallMessageHandler(QuietAboutOffscreenLimits);
    QApplication application(argc, argv);
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(out.path())) return 1;
    return Grab(out, argc == 3 ? QString::fromLocal8Bit(argv[2]) : QString());
}
