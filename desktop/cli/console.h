// What `kelvo` says: the program's own texts by string id, one-line
// failures, and questions on a terminal.
#pragma once

#include <kelvo/resources/TextIds.h>

#include <QString>
#include <string>
#include <string_view>

namespace kelvo::cli {

// A text in the console's encoding, and back.
std::string Local(const QString& text);
QString FromLocal(std::string_view text);

// Text `id` of the string table, in the console's encoding; the forms with
// words put them in for %1 (and %2). A translated text is never a format.
std::string Text(resources::TextId id);
std::string Text(resources::TextId id, std::string_view first);
std::string Text(resources::TextId id, std::string_view first, std::string_view second);

// kTextCannotCreate for a private folder under the temporary folder, with
// errno's reason: right after the attempt failed.
std::string CannotCreateTemporaryFolder();

// -q/--quiet: no progress and no reports of what was done; failures and
// the results asked for (counts, lists, a file on standard output) remain.
void SetQuiet(bool quiet);
bool Quiet();

// A line on standard output: a result.
void Say(std::string_view line);
// A line on standard output saying what was done; none under --quiet.
void Report(std::string_view line);
// A line on standard error that is no failure (a warning, a note).
void Note(std::string_view line);
// Bytes on standard output. Every write goes through here or Say, so that
// the first write error is kept for CloseStandardOutput.
bool WriteOut(std::string_view bytes);
// The reason of the first write error on standard output so far; empty
// when there was none.
std::string StandardOutputError();
// Closes standard output as the program ends (a write error may only show
// now): `code` when all went out, else "kelvo VERB: cannot write to
// standard output: REASON" and 1 (or `code` when that says a failure already).
int CloseStandardOutput(std::string_view verb, int code);

// What the messages call a file operand: "standard input" or "standard
// output" for "-", else the name as given.
std::string FileName(std::string_view operand, bool written);
// "kelvo VERB: LINE" on standard error; returns `code`.
int Fail(std::string_view verb, std::string_view line, int code);

bool InputIsTerminal();
bool ErrorIsTerminal();

// Asks on standard error and reads a line from standard input; true for
// an answer beginning with y or Y.
bool AskYes(std::string_view question);

}  // namespace kelvo::cli
