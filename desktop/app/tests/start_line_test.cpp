// The desktop program's command line: --help and --version answer on
// standard output with no display at all, and FILE.cvs is taken.

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <sstream>

#include "StartLine.h"

namespace kelvo::app {
namespace {

// The exit code stays -1 unless the program ended normally in time, so a timeout or a crash can't
// pass for the 0 the tests expect.
struct Answer {
    int exitCode = -1;
    QString out;
    QString err;
};

// The real program with a platform that needs a display, and no display.
Answer RunWithoutDisplay(const QStringList& arguments) {
    // Starts empty instead of copying the system environment, so neither DISPLAY nor any other
    // variable of the test run reaches the program.
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(KELVO_ASSISTANT_PATH), arguments);
    Answer answer;
    // On a timeout or crash the answer keeps its defaults and the output is not read. A program
    // still running then is killed when the local QProcess is destroyed.
    if (!program.waitForFinished(30000) || program.exitStatus() != QProcess::NormalExit)
        return answer;
    answer.exitCode = program.exitCode();
    answer.out = QString::fromUtf8(program.readAllStandardOutput());
    answer.err = QString::fromUtf8(program.readAllStandardError());
    return answer;
}

TEST(StartLine, HelpAndVersionNeedNoDisplay) {
    for (const QString& help : {QStringLiteral("--help"), QStringLiteral("-h")}) {
        const Answer answer = RunWithoutDisplay({help});
        EXPECT_EQ(answer.exitCode, 0) << answer.err.toStdString();
        EXPECT_TRUE(answer.out.startsWith(QStringLiteral("usage: KelvoAssistant [FILE.cvs]\n")))
            << answer.out.toStdString();
        EXPECT_EQ(answer.err, QString());
        // Usage must fit 80 columns. getline drops the newline, so a line of exactly 80 bytes
        // still passes.
        std::istringstream lines(answer.out.toStdString());
        for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
    }
    const Answer version = RunWithoutDisplay({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, QStringLiteral("KelvoAssistant " KELVO_VERSION "\n"));
    EXPECT_EQ(version.err, QString());
}

TEST(StartLine, TakesOneBackupFileAndRefusesTheRest) {
    // The same request serves two calls: the empty line must leave the file empty, so the name
    // seen after the second call can only come from that call.
    StartRequest request;
    // nullopt means the line was accepted; a number, such as the 2 for a second operand below,
    // refuses it.
    EXPECT_EQ(ReadStartLine({}, request), std::nullopt);
    EXPECT_TRUE(request.file.isEmpty());
    EXPECT_EQ(ReadStartLine({"/home/me/Müller.cvs"}, request), std::nullopt);
    EXPECT_EQ(request.file, QStringLiteral("/home/me/Müller.cvs"));
    // After "--" a name with a leading dash counts as a file, not as an option.
    StartRequest dashed;
    EXPECT_EQ(ReadStartLine({"--", "-old.cvs"}, dashed), std::nullopt);
    // A relative file is the running copy's to find, from another folder.
    EXPECT_EQ(dashed.file, QDir::current().absoluteFilePath(QStringLiteral("-old.cvs")));

    ::testing::internal::CaptureStderr();
    StartRequest refused;
    EXPECT_EQ(ReadStartLine({"a.cvs", "b.cvs"}, refused), 2);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "KelvoAssistant: unexpected operand b.cvs; usage: KelvoAssistant [FILE.cvs]\n");

    // The option counts even after a file name, but not behind "--", where it is an operand.
    // Options of other kinds, such as -platform, don't count.
    EXPECT_TRUE(AsksForHelpOrVersion({"x.cvs", "--version"}));
    EXPECT_FALSE(AsksForHelpOrVersion({"--", "--help"}));
    EXPECT_FALSE(AsksForHelpOrVersion({"-platform", "offscreen", "x.cvs"}));
}

}  // namespace
}  // namespace kelvo::app
