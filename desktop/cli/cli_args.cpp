/*
 * Reads the arguments once from left to right into a CommandLine, so options may stand before or
 * after the verb. The first plain word becomes the verb and later ones become operands. The first
 * fault ends the reading with a message in `error` and no result. Only the form is checked here:
 * whether the verb exists or has the right operands is not.
 */
#include "cli_args.h"

namespace kelvo::cli {

const char* const kUsage =
    "usage: kelvo [--socket PATH] VERB ...\n"
    "\n"
    "  kelvo status                        is a handheld connected, is its SIM card ready\n"
    "  kelvo backup [--device] [--sim] FILE\n"
    "                                      back up the handheld's contacts (default: --device)\n"
    "                                      to FILE (\".cvs\" is added when missing); an older\n"
    "                                      file there is replaced only by a complete backup\n"
    "  kelvo restore [--yes] FILE          replace the handheld's contacts with FILE's; asks\n"
    "                                      first on a terminal, needs --yes without one\n"
    "  kelvo network COUNTRY OPERATOR      put an operator's network settings on the handheld\n"
    "                                      (indexes of the operator catalogue, from 0)\n"
    "  kelvo operators                     list the operator catalogue with those indexes\n"
    "  kelvo counts FILE                   device and SIM contacts in a backup file\n"
    "\n"
    "--socket PATH (or KELVO_HANDHELD_SOCKET) names the handheld's remote API socket.\n"
    "A progress bar is drawn on standard error on a terminal, plain lines otherwise;\n"
    "Ctrl+C cancels a backup. Exit codes: 0 success, 1 the job failed, 2 bad usage,\n"
    "3 no handheld connected.\n";

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args,
                                            std::string* error) {
    CommandLine line;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An empty word and a lone "-" count as plain words; after "--" so does everything else.
        // "backup --sim -- -x" gives the verb "backup", sim set and the operand "-x".
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            if (line.verb.empty() && !optionsEnded) {
                line.verb = arg;
            } else {
                line.operands.push_back(arg);
            }
            continue;
        }
        if (arg == "--") {
            if (line.verb.empty()) {
                *error = "a verb is needed before --";
                return std::nullopt;
            }
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            line.help = true;
        } else if (arg == "--socket" || arg.starts_with("--socket=")) {
            if (arg == "--socket") {
                if (i + 1 >= args.size()) {
                    *error = "--socket needs a path";
                    return std::nullopt;
                }
                // Moving `i` on keeps the path from being read again as a word of its own. It is
                // taken as it stands, so "--socket --sim" names "--sim" as the path.
                line.socket = args[++i];
            } else {
                // "--socket=" is 9 characters long: "--socket=/tmp/s" leaves "/tmp/s".
                line.socket = arg.substr(9);
            }
            // Catches "--socket=" as well as an empty word after "--socket".
            if (line.socket->empty()) {
                *error = "--socket needs a path";
                return std::nullopt;
            }
        } else if (arg == "--device") {
            line.device = true;
        } else if (arg == "--sim") {
            line.sim = true;
        } else if (arg == "--yes" || arg == "-y") {
            line.yes = true;
        } else {
            *error = "unknown option " + arg;
            return std::nullopt;
        }
    }
    // The verb is still empty here when the line held options alone or nothing.
    return line;
}

}  // namespace kelvo::cli
