// A handheld folder of the test's own, served by a real `handheld serve` on
// a socket of its own, with the adapter pointed at it, and the agent and
// packages as the desktop program carries them.
#pragma once

#include <kelvo/link/resource_source.h>
#include <kelvo/testing/program_run.h>
#include <kelvo/testing/temp_folder.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvo::link::testing {

using kelvo::testing::ProgramRun;

// "EXE" 230 is the built agent; "CPF" 1728-1733 the program's packages.
class BuiltResources final : public IResourceSource {
public:
    BuiltResources();
    std::optional<std::span<const std::uint8_t>> Find(std::string_view type, int id) const override;

private:
    std::map<std::pair<std::string, int>, std::vector<std::uint8_t>> resources_;
};

class ServedHandheld {
public:
    // `handheld new` with `options`; not served yet. The handheld is `name`
    // in `base`, or "handheld" in a temporary folder of its own, removed with
    // the object.
    ServedHandheld(const std::filesystem::path& base, const std::string& name,
                   const std::vector<std::string>& options);
    explicit ServedHandheld(const std::vector<std::string>& options,
                            std::string_view tag = "kelvo-served");
    ~ServedHandheld();
    ServedHandheld(const ServedHandheld&) = delete;
    ServedHandheld& operator=(const ServedHandheld&) = delete;

    bool made() const { return made_; }
    // Starts serving and points the adapter at it; true once it answers.
    bool Serve();
    // The server dies at once, as a pulled cable would end it.
    void Kill();
    // The server is asked to end, and ends as a user's `handheld serve` would
    // on Ctrl+C (killed when it has not within a few seconds).
    void Stop();

    const std::filesystem::path& dir() const { return dir_; }
    const std::filesystem::path& socket() const { return socket_; }
    ProgramRun Handheld(std::vector<std::string> args) const;
    // `handheld contacts DIR list` and `handheld sim DIR list`.
    std::string Contacts() const;
    std::string SimEntries() const;
    std::size_t SimEntryCount() const;
    // Both lists as JSON, without the item numbers the contact store hands
    // out afresh to every contact written: what a restore must bring back.
    std::string Holdings() const;
    // Until no device process runs on the handheld any more; false when one
    // still does after `patience`.
    bool WaitUntilQuiet(std::chrono::seconds patience = std::chrono::seconds(60)) const;

private:
    void Make(const std::vector<std::string>& options);

    std::optional<kelvo::testing::TempFolder> own_;
    std::filesystem::path dir_;
    std::filesystem::path socket_;
    bool made_ = false;
    pid_t server_ = -1;
};

}  // namespace kelvo::link::testing
