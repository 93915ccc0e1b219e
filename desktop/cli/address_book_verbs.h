// The address-book verbs (books, push, pull): their flags, which `kelvo`
// and its helper kelvo-carddav declare alike, and their runs. `kelvo` hands
// each run over to the helper with the words it was given
// (address_book_hand_over.cpp), and the helper does it (run_books.cpp,
// run_push.cpp, run_pull.cpp): only the helper links the address-book
// client, so that no other verb loads it as the program starts.
#pragma once

#include <kelvo/verbs/verb_options.h>

#include <optional>
#include <string>

#include "session.h"

namespace kelvo::cli {

struct ServerFlags {
    std::string url;
    std::optional<std::string> user;
    std::optional<std::string> passwordFile;
    std::optional<std::string> ca;
};

// --user, --password-file and --ca.
void DeclareServerFlags(verbs::VerbOptions& declared, ServerFlags& flags);

struct BooksFlags {
    ServerFlags server;
    std::optional<std::string> create;
};

struct PushFlags {
    ServerFlags server;
    std::string backup;
    bool dryRun = false;
    bool remove = false;
};

struct PullFlags {
    ServerFlags server;
    std::string out;
    bool dryRun = false;
};

// Each returns the verb's exit code.
int RunBooks(const BooksFlags& flags, Session& session);
int RunPush(const PushFlags& flags, Session& session);
int RunPull(const PullFlags& flags, Session& session);

}  // namespace kelvo::cli
