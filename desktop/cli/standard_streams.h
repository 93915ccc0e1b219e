// "-" as a file operand: standard input where a file is read, standard
// output where one is written. What is read from standard input is kept in
// a private folder first, so that the readers of files take it as a file.
#pragma once

#include <kelvo/backupfile/byte_stream.h>
#include <kelvo/link/private_temp_dir.h>

#include <filesystem>
#include <optional>
#include <string>

namespace kelvo::cli {

// Standard input, read whole into a file of its own private folder, which
// goes with it.
class SpooledInput {
public:
    // Empty, and `why` the failure line, when the folder cannot be made or
    // standard input cannot be read.
    static std::optional<SpooledInput> Read(std::string* why);

    const std::filesystem::path& path() const { return path_; }

private:
    SpooledInput(link::PrivateTempDir folder, std::filesystem::path path)
        : folder_(std::move(folder)), path_(std::move(path)) {}
    link::PrivateTempDir folder_;
    std::filesystem::path path_;
};

// Bytes handed to standard output through WriteOut, for the writers of
// files.
class StandardOutputSink final : public backupfile::ByteSink {
public:
    bool Write(std::span<const std::uint8_t> bytes) override;
    bool Overwrite(std::uint64_t, std::span<const std::uint8_t>) override { return false; }
};

// Copies `file` to standard output; false, with the reason in `why`, when
// it cannot be read or written.
bool CopyToStandardOutput(const std::filesystem::path& file, std::string* why);

}  // namespace kelvo::cli
