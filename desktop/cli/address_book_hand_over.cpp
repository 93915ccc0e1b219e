// `kelvo`'s runs of the address-book verbs: the helper kelvo-carddav takes
// the process over with the same words, so what it says, its exit code, its
// standard streams and the signals it is sent are the verb's own.
#include <kelvo/base/install_layout.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "address_book_verbs.h"
#include "console.h"
#include "exit_codes.h"

namespace kelvo::cli {
namespace {

int HandOver(std::string_view verb, const Session& session) {
    const std::filesystem::path helper =
        base::HelperFolder(base::OwnProgramFolder()) / KELVO_ADDRESS_BOOK_HELPER;
    std::vector<std::string> words{helper.string()};
    words.insert(words.end(), session.arguments().begin(), session.arguments().end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::fflush(stdout);
    std::fflush(stderr);
    execv(helper.c_str(), argv.data());
    return Fail(verb, "cannot start " + helper.string() + ": " + std::strerror(errno),
                kExitJobFailed);
}

}  // namespace

int RunBooks(const BooksFlags&, Session& session) { return HandOver("books", session); }
int RunPush(const PushFlags&, Session& session) { return HandOver("push", session); }
int RunPull(const PullFlags&, Session& session) { return HandOver("pull", session); }

}  // namespace kelvo::cli
