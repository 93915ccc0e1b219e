/*
 * Turns a ManualPage into man-page source text. FormatManual walks the page once from top to
 * bottom and appends to a single string: Term writes the bold and italic terms, Paragraphs the
 * running text, Entries the tagged lists. All three end in Escaped, which is where roff's special
 * characters are dealt with. The section and list requests are written raw and have to begin a
 * line, so each piece ends with its own newline.
 */
#include "kelvo/verbs/manual_page.h"

namespace kelvo::verbs {
namespace {

// Backslashes and hyphens escaped; with `lineStart`, a line that would
// begin with a control character made safe.
std::string Escaped(std::string_view text, bool lineStart) {
    std::string out;
    for (const char c : text) {
        // The zero-width \& comes before the character, so roff no longer sees a request there:
        // ".cvs" becomes "\&.cvs".
        if (lineStart && (c == '.' || c == '\'')) out += "\\&";
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            out += "\\-";
        } else {
            out += c;
        }
        // Set for the next character, so lines after the first are guarded too, even when the
        // caller passed false.
        lineStart = c == '\n';
    }
    return out;
}

// Paragraphs of `text` (separated by blank lines), each its own .PP.
void Paragraphs(std::string& out, std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\n\n", start);
        // The last paragraph has no blank line after it; start then passes the end of the text and
        // the loop stops.
        if (end == std::string_view::npos) end = text.size();
        out += ".PP\n" + RoffText(text.substr(start, end - start)) + "\n";
        start = end + 2;
    }
}

// Terms in bold, the words in capitals that name their values in italics.
std::string Term(std::string_view term) {
    std::string out;
    std::size_t start = 0;
    // With <=, an empty term still gives one empty bold word, so the line a .TP needs for its tag
    // is there.
    while (start <= term.size()) {
        std::size_t end = term.find(' ', start);
        if (end == std::string_view::npos) end = term.size();
        const std::string_view word = term.substr(start, end - start);
        // Only the first character decides: in "[--global G]" the word "[--global" is bold and
        // "G]" italic.
        const bool value = !word.empty() && word.front() >= 'A' && word.front() <= 'Z';
        if (!out.empty()) out += ' ';
        // Behind a font change: never at the start of a line.
        out += (value ? "\\fI" : "\\fB") + Escaped(word, false) + "\\fR";
        start = end + 1;
    }
    return out;
}

void Entries(std::string& out, const std::vector<HelpEntry>& entries) {
    for (const HelpEntry& entry : entries)
        out += ".TP\n" + Term(entry.term) + "\n" + RoffText(entry.text) + "\n";
}

}  // namespace

std::string RoffText(std::string_view text) { return Escaped(text, true); }

std::string FormatManual(const ManualPage& page) {
    std::string upper;
    // Only ASCII letters change ('t' 116 becomes 'T' 84); bytes of other characters pass through
    // whole.
    for (const char c : page.name) upper += c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    std::string out = ".\\\" Written by " + page.name + " itself from its command line.\n";
    // The empty quoted argument holds the date's place, so that the version stays in the one after
    // it.
    out += ".TH " + RoffText(upper) + " 1 \"\" \"" + RoffText(page.name + " " + page.version) +
           "\" \"User Commands\"\n";
    out += ".SH NAME\n" + RoffText(page.name) + " \\- " + RoffText(page.summary) + "\n";
    out += ".SH SYNOPSIS\n";
    for (std::size_t k = 0; k < page.synopsis.size(); ++k) {
        if (k > 0) out += ".br\n";
        out += Term(page.synopsis[k]) + "\n";
    }
    out += ".SH DESCRIPTION\n";
    Paragraphs(out, page.description);
    if (!page.operands.empty()) {
        out += ".SH OPERANDS\n";
        Entries(out, page.operands);
    }
    out += ".SH OPTIONS\n";
    Entries(out, page.options);
    if (!page.verbs.empty()) {
        out += ".SH COMMANDS\n";
        for (const ManualVerb& verb : page.verbs) {
            out += ".SS " + Term(verb.usage) + "\n";
            Paragraphs(out, verb.description);
            // A verb without entries gets no .RS, so each .RS written here has its .RE.
            if (verb.operands.empty() && verb.options.empty()) continue;
            out += ".RS\n";
            Entries(out, verb.operands);
            Entries(out, verb.options);
            out += ".RE\n";
        }
    }
    if (!page.exitStatus.empty()) {
        out += ".SH EXIT STATUS\n";
        Entries(out, page.exitStatus);
    }
    return out;
}

}  // namespace kelvo::verbs
