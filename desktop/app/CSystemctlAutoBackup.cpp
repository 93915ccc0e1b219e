#include "CSystemctlAutoBackup.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <cerrno>

namespace kelvo::app {

namespace {

// A user manager that does not answer in this time is taken as not there.
constexpr int kReadTimeoutMs = 5000;
// Starting the path unit may take a little longer.
constexpr int kSwitchTimeoutMs = 30000;

CommandRun RunSystemctl(const QStringList& arguments, int timeoutMs) {
    CommandRun run;
    const QString program = QStandardPaths::findExecutable(QStringLiteral("systemctl"));
    if (program.isEmpty()) {
        run.startError = ENOENT;
        return run;
    }
    QProcess process;
    process.setProgram(program);
    process.setArguments(QStringList{QStringLiteral("--user")} + arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(timeoutMs)) {
        run.startError = EACCES;
        return run;
    }
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        run.startError = ETIMEDOUT;
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : 128;
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}

}  // namespace

AutoBackupState CSystemctlAutoBackup::Read() {
    // is-enabled alone reads the unit files even with no user manager
    // running, where enabling would then start nothing.
    const CommandRun manager = RunSystemctl(
        {QStringLiteral("show"), QStringLiteral("--property=Version")}, kReadTimeoutMs);
    if (!manager.Succeeded()) return ReadAutoBackupState(manager, {});
    return ReadAutoBackupState(
        manager, RunSystemctl({QStringLiteral("is-enabled"), QLatin1String(kAutoBackupUnit)},
                              kReadTimeoutMs));
}

std::optional<std::string> CSystemctlAutoBackup::Switch(bool on) {
    return SwitchOutcome(RunSystemctl({on ? QStringLiteral("enable") : QStringLiteral("disable"),
                                       QStringLiteral("--now"), QLatin1String(kAutoBackupUnit)},
                                      kSwitchTimeoutMs));
}

}  // namespace kelvo::app
