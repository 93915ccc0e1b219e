#pragma once
// One emulated handheld as a user meets it: a folder made with
// `handheld new`, cradled while `handheld serve` runs on the session's
// socket, and looked at or changed with the other `handheld` verbs. The
// server runs in a process group of its own, which also holds the device
// processes it starts (the agent), so that pulling the handheld ends all
// of them at once and nothing is left running afterwards.

#include <sys/types.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace kelvo::sessions {

// The output and exit code of one `handheld` command.
struct CommandResult {
    int exitCode = -1;  // -1: it did not start; 128 + the signal that ended it
    QString output;     // standard output, then standard error
    bool Ok() const { return exitCode == 0; }
};

// Runs a built program (handheld, kelvo) to its end.
CommandResult RunProgram(const QString& program, const QStringList& arguments);
CommandResult RunHandheldCommand(const QStringList& arguments);

class EmulatedHandheld {
public:
    // Makes the handheld in `folder` with these `handheld new` options.
    EmulatedHandheld(QString folder, const QStringList& newOptions);
    ~EmulatedHandheld();
    EmulatedHandheld(const EmulatedHandheld&) = delete;
    EmulatedHandheld& operator=(const EmulatedHandheld&) = delete;

    // Made: `handheld new` succeeded (its output otherwise).
    bool IsMade() const { return m_made.Ok(); }
    const QString& NewOutput() const { return m_made.output; }
    const QString& Folder() const { return m_folder; }

    // Cradles the handheld: serves it on the session socket and returns
    // once it listens.
    bool Cradle();
    // Takes it out gently (the server ends on SIGTERM).
    void Uncradle();
    // Pulls it: the server and every process it started end at once.
    void Pull();
    bool IsCradled() const { return m_server != nullptr; }
    // Stops the server's group where it stands (SIGSTOP); Pull ends it.
    void Freeze();

    // `handheld VERB DIR arguments...` on this handheld.
    CommandResult Run(const QString& verb, const QStringList& arguments = {}) const;

    // The handheld's own contacts as `contacts list --json` gives them, each
    // without its item number (a store numbers what it holds, and a
    // restored contact is a new item).
    std::optional<QJsonArray> Contacts() const;
    // The SIM card as `sim list --json` gives it: state, limits and entries.
    std::optional<QJsonDocument> Sim() const;
    // A REG_DWORD of HKLM\SOFTWARE\KelvoAssistant, the agent's status key.
    std::optional<quint32> StatusValue(const QString& name) const;
    // The connection settings, one line each (`handheld net`).
    std::optional<QStringList> NetworkSettings() const;
    // Device files in \Windows.
    std::optional<QStringList> WindowsFolder() const;

private:
    void EndGroup(int signal);

    QString m_folder;
    CommandResult m_made;
    std::unique_ptr<QProcess> m_server;
    pid_t m_group = 0;
};

}  // namespace kelvo::sessions
