// handheld fs DIR put|get|ls ...: files of the handheld.
#include <fstream>
#include <iostream>
#include <vector>

#include "handheld/core/text.h"
#include "verb_registry.h"

namespace handheld::cli {
namespace {

constexpr const char* kVerb = "fs";
// Files are copied through one buffer of 1 MiB, so memory use does not grow with the file.
constexpr std::size_t kBlock = 1 << 20;

// Names the few codes a user can act on; others are shown as a decimal number.
std::string ErrorText(std::uint32_t rc) {
    switch (rc) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return "not found";
        case ERROR_ACCESS_DENIED:
            return "access denied";
        case ERROR_SHARING_VIOLATION:
            return "the file is in use";
        default:
            return "error " + std::to_string(rc);
    }
}

int Put(Handheld& handheld, const std::string& local, const std::string& devicePath) {
    // The local file is opened first, so a wrong path fails before anything is created on the
    // handheld.
    std::ifstream in(local, std::ios::binary);
    if (!in) return Fail(kVerb, "cannot read " + local);
    std::uint32_t rc = 0;
    auto file = handheld.fileSystem().CreateAlways(ToUtf16(devicePath), &rc);
    if (!file) return Fail(kVerb, devicePath + ": " + ErrorText(rc));
    std::vector<std::uint8_t> block(kBlock);
    // The last read usually comes up short and sets the fail state, but gcount still tells how
    // much arrived, and that is written before the loop condition is tested again. A file of 2.5
    // MiB takes three passes: 1, 1 and 0.5 MiB. An exact multiple of the block ends with a pass of
    // 0 bytes, which skips the write.
    while (in) {
        in.read(reinterpret_cast<char*>(block.data()), static_cast<std::streamsize>(block.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        std::size_t put = 0;
        if (got > 0 && !file->Write(std::span(block.data(), got), put)) {
            return Fail(kVerb, devicePath + ": " + ErrorText(file->LastError()));
        }
    }
    // The loop ends the same way at the end of the file and on a read error; only bad() tells them
    // apart.
    if (in.bad()) return Fail(kVerb, "cannot read " + local);
    return 0;
}

int Get(Handheld& handheld, const std::string& devicePath, const std::string& local) {
    std::uint32_t rc = 0;
    // The handheld's file is opened before the local one, because opening the local file with
    // trunc empties it. A missing source therefore leaves an existing local file as it was.
    auto file = handheld.fileSystem().OpenRead(ToUtf16(devicePath), &rc);
    if (!file) return Fail(kVerb, devicePath + ": " + ErrorText(rc));
    std::ofstream out(local, std::ios::binary | std::ios::trunc);
    if (!out) return Fail(kVerb, "cannot write " + local);
    std::vector<std::uint8_t> block(kBlock);
    while (true) {
        std::size_t got = 0;
        if (!file->Read(block, got))
            return Fail(kVerb, devicePath + ": " + ErrorText(file->LastError()));
        // A successful read of 0 bytes marks the end of the file.
        if (got == 0) break;
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(got));
    }
    // Closing flushes the buffered data, so the check has to come after it. A failed write inside
    // the loop also stays recorded in the stream, so this one check covers them all.
    out.close();
    if (!out) return Fail(kVerb, "cannot write " + local);
    return 0;
}

int List(Handheld& handheld, const std::string& devicePath) {
    auto entries = handheld.fileSystem().List(ToUtf16(devicePath));
    // No value means the path could not be listed as a folder; an empty folder prints nothing and
    // succeeds.
    if (!entries) return Fail(kVerb, devicePath + ": not a folder on the handheld");
    // Folders end in a backslash; files show their size in bytes.
    for (const auto& entry : *entries) {
        if ((entry.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            std::cout << ToUtf8(entry.name) << "\\\n";
        } else {
            std::cout << ToUtf8(entry.name) << ' ' << entry.size << '\n';
        }
    }
    return 0;
}

int RunFs(const Args& args) {
    if (args.size() < 2) return UsageError(kVerb);
    const std::string& action = args[1];
    // The sizes include DIR and the action: "put" and "get" need two paths, "ls" needs one.
    const bool shapeOk = ((action == "put" || action == "get") && args.size() == 4) ||
                         (action == "ls" && args.size() == 3);
    if (!shapeOk) return UsageError(kVerb);
    auto handheld = OpenHandheld(kVerb, args[0]);
    if (!handheld) return kExitFailure;
    if (action == "put") return Put(*handheld, args[2], args[3]);
    if (action == "get") return Get(*handheld, args[2], args[3]);
    return List(*handheld, args[2]);
}

const VerbRegistration kFs{
    WordsVerb({kVerb, "DIR put LOCAL DEVICEPATH | get DEVICEPATH LOCAL | ls DEVICEPATH",
               "copy files to and from the handheld, list its folders"},
              "put LOCAL DEVICEPATH, get DEVICEPATH LOCAL or ls DEVICEPATH", RunFs)};

}  // namespace
}  // namespace handheld::cli
