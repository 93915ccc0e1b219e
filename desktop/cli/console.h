// What `kelvo` says: the program's own texts by string id, one-line
// failures, and questions on a terminal.
#pragma once

#include <string>
#include <string_view>

namespace kelvo::cli {

// Text `id` of the string table, in the console's encoding.
std::string Text(int id);

// A line on standard output.
void Say(std::string_view line);
// "kelvo VERB: LINE" on standard error; returns `code`.
int Fail(std::string_view verb, std::string_view line, int code);

bool InputIsTerminal();
bool ErrorIsTerminal();

// Asks on standard error and reads a line from standard input; true for
// an answer beginning with y or Y.
bool AskYes(std::string_view question);

}  // namespace kelvo::cli
