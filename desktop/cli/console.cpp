/*
 * Turns string-table texts into console bytes and carries what the program prints: results to
 * standard output, notes, failures and questions to standard error. Two values are shared by the
 * whole process: the quiet flag, and the first write error on standard output, which WriteOut
 * records and CloseStandardOutput turns into the exit code. CloseStandardOutput has to come last,
 * as it closes the stream.
 */
#include "console.h"

#include <kelvo/resources/Texts.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "exit_codes.h"

namespace kelvo::cli {

std::string Local(const QString& text) { return text.toLocal8Bit().toStdString(); }

QString FromLocal(std::string_view text) {
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

std::string Text(resources::TextId id) {
    return resources::LoadText(id).toLocal8Bit().toStdString();
}

std::string Text(resources::TextId id, std::string_view first) {
    return resources::LoadText(id).arg(FromLocal(first)).toLocal8Bit().toStdString();
}

std::string Text(resources::TextId id, std::string_view first, std::string_view second) {
    // Both words go in at once, so a "%2" inside the first one, a file name for instance, is not
    // replaced by the second.
    return resources::LoadText(id)
        .arg(FromLocal(first), FromLocal(second))
        .toLocal8Bit()
        .toStdString();
}

std::string CannotCreateTemporaryFolder() {
    // Saved first, as the calls below may change errno.
    const std::string why = std::strerror(errno);
    std::error_code ignored;
    return Text(resources::kTextCannotCreate,
                std::filesystem::temp_directory_path(ignored).string(), why);
}

namespace {

bool quiet = false;
int outputError = 0;  // errno of the first failed write on standard output

}  // namespace

void SetQuiet(bool on) { quiet = on; }
bool Quiet() { return quiet; }

bool WriteOut(std::string_view bytes) {
    // After one failure nothing more is written, so the output has no gap followed by later bytes,
    // and the first reason is kept.
    if (outputError != 0) return false;
    if ((!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) ||
        std::fflush(stdout) != 0) {
        // Zero stands for "no error" here, so a failure that left errno at 0 is kept as EIO.
        outputError = errno != 0 ? errno : EIO;
        return false;
    }
    return true;
}

std::string StandardOutputError() {
    return outputError == 0 ? std::string() : std::strerror(outputError);
}

void Say(std::string_view line) {
    std::string text(line);
    text += '\n';
    WriteOut(text);
}

void Report(std::string_view line) {
    if (!quiet) Say(line);
}

void Note(std::string_view line) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

int CloseStandardOutput(std::string_view verb, int code) {
    // What went out through std::cout or the parser's help is seen here.
    errno = 0;
    // Has to be asked before fclose, after which the stream may not be used.
    const bool failedBefore = std::ferror(stdout) != 0;
    if ((std::fclose(stdout) != 0 || failedBefore) && outputError == 0)
        outputError = errno != 0 ? errno : EIO;
    if (outputError == 0) return code;
    const std::string line = Text(resources::kTextCannotWriteStandardOutput, StandardOutputError());
    // Without a verb, Fail would print "kelvo : ". In both branches a success becomes
    // kExitJobFailed, while a code that already tells a failure is kept.
    if (verb.empty()) {
        std::fprintf(stderr, "kelvo: %s\n", line.c_str());
        return code == kExitSuccess ? kExitJobFailed : code;
    }
    return Fail(verb, line, code == kExitSuccess ? kExitJobFailed : code);
}

std::string FileName(std::string_view operand, bool written) {
    if (operand != "-") return std::string(operand);
    return Text(written ? resources::kTextStandardOutput : resources::kTextStandardInput);
}

int Fail(std::string_view verb, std::string_view line, int code) {
    std::fprintf(stderr, "kelvo %.*s: %.*s\n", static_cast<int>(verb.size()), verb.data(),
                 static_cast<int>(line.size()), line.data());
    return code;
}

bool InputIsTerminal() { return isatty(STDIN_FILENO) == 1; }
bool ErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

bool AskYes(std::string_view question) {
    std::fprintf(stderr, "%.*s [y/N] ", static_cast<int>(question.size()), question.data());
    std::fflush(stderr);
    std::string answer;
    // The end of input counts as no, and so does an empty line.
    if (!std::getline(std::cin, answer)) return false;
    return !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
}

}  // namespace kelvo::cli
