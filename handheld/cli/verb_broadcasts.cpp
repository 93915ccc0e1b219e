// handheld broadcasts DIR [clear]: the messages posted on the handheld, in
// order ("message wParam text", message in hex).
#include <cstdio>
#include <iostream>

#include "handheld/core/text.h"
#include "verb_registry.h"

namespace handheld::cli {
namespace {

constexpr const char* kVerb = "broadcasts";

int RunBroadcasts(const Args& args) {
    // The words are checked before the folder is opened, so a malformed command never gets as far
    // as Clear.
    if (args.empty() || args.size() > 2 || (args.size() == 2 && args[1] != "clear"))
        return UsageError(kVerb);
    auto handheld = OpenHandheld(kVerb, args[0]);
    if (!handheld) return kExitFailure;
    if (args.size() == 2) return handheld->broadcasts().Clear() ? 0 : Fail(kVerb, "cannot clear");
    for (const auto& message : handheld->broadcasts().List()) {
        // Two hex fields of at most 10 characters, a wParam of at most 20 digits and the spaces
        // fit in 64 bytes. The text has no length limit, so it is streamed separately instead of
        // going through this buffer.
        char head[64];
        std::snprintf(head, sizeof head, "0x%04x 0x%04x %llu", message.window, message.message,
                      static_cast<unsigned long long>(message.wParam));
        std::cout << head << ' ' << ToUtf8(message.text) << '\n';
    }
    return 0;
}

const VerbRegistration kBroadcasts{
    WordsVerb({kVerb, "DIR [clear]", "the messages posted on the handheld, or clear them"}, "clear",
              RunBroadcasts)};

}  // namespace
}  // namespace handheld::cli
