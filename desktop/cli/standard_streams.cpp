/*
 * Carries backup bytes between the standard streams and files. SpooledInput::Read copies standard
 * input block by block into a file, checking size and leading bytes as it goes, and returns an
 * object that owns the folder, so the path is good only while that object lives. Both ways out
 * pass through WriteOut; CopyToStandardOutput also gives a reason, while the sink reports only
 * success or failure.
 */
#include "standard_streams.h"

#include <kelvo/contacts_export/limits.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string_view>

#include "console.h"

namespace kelvo::cli {

std::optional<SpooledInput> SpooledInput::Read(std::string* why) {
    std::optional<link::PrivateTempDir> folder = link::PrivateTempDir::Create();
    if (!folder) {
        *why = CannotCreateTemporaryFolder();
        return std::nullopt;
    }
    const std::filesystem::path path = folder->path() / "standard-input.cvs";
    std::ofstream out(path, std::ios::binary);
    char block[1 << 16];
    // An endless input (a device, a runaway pipe) would fill the disk.
    const std::uint64_t limit = contacts_export::ImportLimits{}.fileBytes;
    std::uint64_t total = 0;
    // What is read here is a backup file: its first section's marker follows
    // the leading total, and bytes without one (zeros of a device) are
    // refused there, not at the end.
    std::string head;
    for (;;) {
        const ssize_t got = read(STDIN_FILENO, block, sizeof block);
        // End of input. Empty input is no failure here: it becomes an empty file, which RunPush
        // refuses later.
        if (got == 0) break;
        if (got < 0) {
            // A signal handler that ran during the read is no failure, so the read is simply tried
            // again.
            if (errno == EINTR) continue;
            *why = Text(resources::kTextStandardInput) + ": " + std::strerror(errno);
            return std::nullopt;
        }
        total += static_cast<std::uint64_t>(got);
        // Tested before the block is written, so the file never grows past the limit; input of
        // exactly `limit` bytes is still accepted.
        if (total > limit) {
            *why = Text(resources::kTextStandardInput) + ": larger than " +
                   contacts_export::ByteCount(limit) + ", more than any address book";
            return std::nullopt;
        }
        if (head.size() < 12) {
            // Twelve bytes are the 4 of the total and the 8 of the marker. A pipe may deliver them
            // in pieces: reads of 5 and then 100 bytes add 5 and 7 here, and the marker is judged
            // once all 12 are in.
            head.append(block,
                        std::min<std::size_t>(12 - head.size(), static_cast<std::size_t>(got)));
            // The length 8 must be given: without it the view would end at the first zero byte,
            // after one letter.
            static constexpr std::string_view kDevice("D\0E\0V\0:\0", 8);
            static constexpr std::string_view kSim("S\0I\0M\0:\0", 8);
            const std::string_view marker = std::string_view(head).substr(4);
            if (head.size() == 12 && marker != kDevice && marker != kSim) {
                *why = Text(resources::kTextStandardInput) + ": " +
                       Text(resources::kTextInvalidFileLine);
                return std::nullopt;
            }
        }
        out.write(block, got);
    }
    out.close();
    // One check covers opening, writing and closing, because a stream keeps its failed state. It
    // has to follow close, which flushes the last bytes and may be the first to meet a full disk.
    if (!out) {
        *why = Text(resources::kTextCannotCreate, path.string(),
                    std::strerror(errno != 0 ? errno : EIO));
        return std::nullopt;
    }
    // The folder moves into the result and so outlives this call; on the failure returns above it
    // is dropped with what was spooled.
    return SpooledInput(std::move(*folder), path);
}

bool StandardOutputSink::Write(std::span<const std::uint8_t> bytes) {
    return WriteOut(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool CopyToStandardOutput(const std::filesystem::path& file, std::string* why) {
    std::ifstream in(file, std::ios::binary);
    char block[1 << 16];
    while (in) {
        in.read(block, sizeof block);
        // The last read usually comes up short and ends the loop, but its bytes still count:
        // 150000 bytes arrive as 65536, 65536 and 18928.
        const auto got = static_cast<std::size_t>(in.gcount());
        if (got > 0 && !WriteOut(std::string_view(block, got))) {
            *why = StandardOutputError();
            return false;
        }
    }
    if (in.bad()) {
        *why = file.string() + ": " + std::strerror(EIO);
        return false;
    }
    return true;
}

}  // namespace kelvo::cli
