/*
 * Builds messages from the string table through QString and writes them in the console's encoding.
 * Results go to standard output, failures and questions to standard error, so piped output holds
 * no prompts.
 */
#include "console.h"

#include <kelvo/resources/Texts.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>

namespace kelvo::cli {

std::string Text(int id) { return resources::LoadText(id).toLocal8Bit().toStdString(); }

namespace {

QString Local(std::string_view text) {
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

std::string Text(int id, std::string_view first) {
    return resources::LoadText(id).arg(Local(first)).toLocal8Bit().toStdString();
}

std::string Text(int id, std::string_view first, std::string_view second) {
    // Both words go in with one arg() call, so a "%2" inside the first word stays as typed;
    // chained calls would replace it.
    return resources::LoadText(id).arg(Local(first), Local(second)).toLocal8Bit().toStdString();
}

std::string CannotCreateTemporaryFolder() {
    // Read first, because the calls below may change errno.
    const std::string why = std::strerror(errno);
    std::error_code ignored;
    return Text(kTextCannotCreate, std::filesystem::temp_directory_path(ignored).string(), why);
}

void Say(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int Fail(std::string_view verb, std::string_view line, int code) {
    // A string_view need not end in a zero byte, so its length is passed along.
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
    // End of input counts as no.
    if (!std::getline(std::cin, answer)) return false;
    return !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
}

}  // namespace kelvo::cli
