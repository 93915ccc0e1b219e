/*
 * Drives the `handheld` program as child processes: short commands run to their end and give their
 * output, while one long-lived `serve` process stands for the cradled state. Cradle starts that
 * server in its own process group and waits for its "serving " line; Uncradle, Pull and the
 * destructor go through EndGroup, which signals the group and waits until it is empty. The server
 * object and the group id are set and cleared together, and the readers turn a failed command or
 * unreadable output into nullopt.
 */
#include "EmulatedHandheld.h"

#include <kelvo/testing/program_run.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QJsonObject>
#include <QThread>
#include <cerrno>
#include <csignal>

#include "SessionHome.h"
#include "Watchdog.h"

namespace kelvo::sessions {

namespace {

// Bounds for a command that would otherwise hang; nothing here measures
// how fast anything is.
constexpr int kCommandLimitMs = 45000;
// Cradle can spend this twice, once on the start and once on the listening, so up to 30 seconds
// pass before it gives up.
constexpr int kListenLimitMs = 15000;

// Skipping empty parts drops the end after a final newline: "a\nb\n" gives two lines, not three.
QStringList Lines(const QString& text) { return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }

}  // namespace

// Standard error is appended to standard output, so anything a command prints there also reaches
// the readers below, where it makes JSON fail to parse.
CommandResult RunProgram(const QString& program, const QStringList& arguments) {
    std::vector<std::string> argv{program.toStdString()};
    for (const QString& argument : arguments) argv.push_back(argument.toStdString());
    const kelvo::testing::ProgramRun run = kelvo::testing::RunProgram(argv);
    return {run.exitCode, QString::fromStdString(run.out + run.err)};
}

CommandResult RunHandheldCommand(const QStringList& arguments) {
    return RunProgram(QStringLiteral(KELVO_HANDHELD_PROGRAM), arguments);
}

EmulatedHandheld::EmulatedHandheld(QString folder, const QStringList& newOptions)
    : m_folder(std::move(folder)) {
    // A failure does not throw; it stays in m_made, and Cradle refuses to start while IsMade() is
    // false.
    m_made = RunHandheldCommand(QStringList{QStringLiteral("new"), m_folder} + newOptions);
}

EmulatedHandheld::~EmulatedHandheld() {
    if (IsCradled()) Pull();
}

bool EmulatedHandheld::Cradle() {
    if (!IsMade() || IsCradled()) return false;
    m_server = std::make_unique<QProcess>();
    m_server->setProcessChannelMode(QProcess::MergedChannels);
    // Its own process group, inherited by the agent it starts.
    m_server->setChildProcessModifier([] { setpgid(0, 0); });
    m_server->start(QStringLiteral(KELVO_HANDHELD_PROGRAM), {QStringLiteral("serve"), m_folder});
    if (!m_server->waitForStarted(kListenLimitMs)) {
        m_server.reset();
        return false;
    }
    // The modifier has run by the time the start is confirmed, so the server's pid is also its
    // group id.
    m_group = static_cast<pid_t>(m_server->processId());
    RegisterProcessGroup(m_group);
    // "serving ..." once it listens.
    QByteArray said;
    const QDeadlineTimer deadline(kListenLimitMs);
    // Output is gathered over the rounds because the line may arrive in pieces; a server that
    // exits early ends the wait at once.
    while (!said.contains("serving ") && !deadline.hasExpired()) {
        if (m_server->state() != QProcess::Running) {
            Pull();
            return false;
        }
        m_server->waitForReadyRead(100);
        said += m_server->readAll();
    }
    if (!said.contains("serving ")) {
        Pull();
        return false;
    }
    return QFileInfo::exists(Home().Socket());
}

void EmulatedHandheld::EndGroup(int signal) {
    if (!m_server) return;
    // With a group of 0, kill would signal the test's own process group, hence the check.
    if (m_group > 0) kill(-m_group, signal);
    // QProcess must collect the server's exit first; the waitpid loop below would otherwise take
    // it away.
    if (!m_server->waitForFinished(kCommandLimitMs)) {
        kill(-m_group, SIGKILL);
        m_server->waitForFinished(kCommandLimitMs);
    }
    // The agent may outlive its server; the test process is its reaper
    // (see SessionMain), so wait until the whole group is gone.
    const QDeadlineTimer deadline(kCommandLimitMs);
    // Signal 0 only asks whether the group still has members. Ended but unreaped processes count
    // too, so each round kills and then reaps.
    while (m_group > 0 && kill(-m_group, 0) == 0 && !deadline.hasExpired()) {
        kill(-m_group, SIGKILL);
        while (waitpid(-m_group, nullptr, WNOHANG) > 0) {
        }
        QThread::msleep(10);
    }
    UnregisterProcessGroup(m_group);
    m_group = 0;
    m_server.reset();
}

void EmulatedHandheld::Uncradle() { EndGroup(SIGTERM); }

void EmulatedHandheld::Pull() { EndGroup(SIGKILL); }

void EmulatedHandheld::Freeze() {
    // The group id is kept, so a later Pull still reaches the stopped processes: SIGKILL ends them
    // without their being continued.
    if (m_group > 0) kill(-m_group, SIGSTOP);
}

CommandResult EmulatedHandheld::Run(const QString& verb, const QStringList& arguments) const {
    return RunHandheldCommand(QStringList{verb, m_folder} + arguments);
}

std::optional<QJsonArray> EmulatedHandheld::Contacts() const {
    const CommandResult listed =
        Run(QStringLiteral("contacts"), {QStringLiteral("list"), QStringLiteral("--json")});
    // Nullopt means the list could not be read; a handheld without contacts gives an empty array.
    if (!listed.Ok()) return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(listed.output.toUtf8());
    if (!document.isArray()) return std::nullopt;
    QJsonArray contacts;
    for (const QJsonValue& value : document.array()) {
        QJsonObject contact = value.toObject();
        contact.remove(QStringLiteral("item"));
        contacts.append(contact);
    }
    return contacts;
}

std::optional<QJsonDocument> EmulatedHandheld::Sim() const {
    const CommandResult listed =
        Run(QStringLiteral("sim"), {QStringLiteral("list"), QStringLiteral("--json")});
    if (!listed.Ok()) return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(listed.output.toUtf8());
    if (!document.isObject()) return std::nullopt;
    return document;
}

std::optional<quint32> EmulatedHandheld::StatusValue(const QString& name) const {
    const CommandResult read =
        Run(QStringLiteral("reg"),
            {QStringLiteral("get"), QStringLiteral("HKLM\\SOFTWARE\\KelvoAssistant"), name});
    if (!read.Ok()) return std::nullopt;
    bool number = false;
    // Base 0 takes the base from the prefix: "0x1F" and "31" both give 31. Text that is no number,
    // or one beyond 32 bits, gives nullopt.
    const quint32 value = read.output.trimmed().toUInt(&number, 0);
    if (!number) return std::nullopt;
    return value;
}

std::optional<QStringList> EmulatedHandheld::NetworkSettings() const {
    const CommandResult listed = Run(QStringLiteral("net"));
    if (!listed.Ok()) return std::nullopt;
    return Lines(listed.output);
}

std::optional<QStringList> EmulatedHandheld::WindowsFolder() const {
    const CommandResult listed =
        Run(QStringLiteral("fs"), {QStringLiteral("ls"), QStringLiteral("\\Windows")});
    if (!listed.Ok()) return std::nullopt;
    QStringList names;
    // Keeps what stands before the first space of each line and drops the other columns.
    for (const QString& line : Lines(listed.output))
        names.append(line.section(QLatin1Char(' '), 0, 0));
    return names;
}

}  // namespace kelvo::sessions
