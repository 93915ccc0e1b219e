// The emulated SIM card: DIR/sim.db, its state, its limits and its places.
//
// The card enforces its own limits, as a real one does: a place outside
// 1..places does not exist, and a text or address longer than the card's
// longest is refused (nothing is written), never cut. Lengths count UTF-16
// code units.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace handheld::sim {

enum class CardState { kReady, kAbsent, kLocked };

std::string_view CardStateName(CardState state);  // "ready", "absent", "locked"
std::optional<CardState> CardStateFromName(std::string_view name);

struct CardConfig {
    std::uint32_t places = 250;
    std::uint32_t maxText = 24;     // characters; at most 255
    std::uint32_t maxAddress = 40;  // characters; at most 255
};

struct SimEntry {
    std::uint32_t place = 0;
    std::u16string text;     // the name
    std::u16string address;  // the number
    std::uint32_t addressType = 0;
    std::uint32_t numberingPlan = 0;

    friend bool operator==(const SimEntry&, const SimEntry&) = default;
};

enum class WriteResult { kOk, kFull, kBadPlace, kTextTooLong, kAddressTooLong, kError };
enum class ReadResult { kOk, kEmpty, kBadPlace, kError };

class SimCard {
public:
    static std::filesystem::path FileIn(const std::filesystem::path& handheldDir);

    // Makes the file (or empties an existing one) with this card in it.
    // Limits are clamped to 1..255 characters and at least one place.
    static std::unique_ptr<SimCard> Create(const std::filesystem::path& dbFile, CardConfig config,
                                           CardState state, std::string* error = nullptr);
    static std::unique_ptr<SimCard> Open(const std::filesystem::path& dbFile,
                                         std::string* error = nullptr);
    ~SimCard();
    SimCard(const SimCard&) = delete;
    SimCard& operator=(const SimCard&) = delete;

    std::optional<CardState> State();
    bool SetState(CardState state);
    std::optional<CardConfig> Config();
    std::optional<std::uint32_t> UsedCount();

    // place 0: the first free place. On kOk `entry.place` is where it went.
    WriteResult Write(SimEntry& entry);
    ReadResult Read(std::uint32_t place, SimEntry& entry);
    // False when the place is out of range, empty or on error.
    bool Delete(std::uint32_t place);
    bool Clear();
    std::optional<std::vector<SimEntry>> Entries();  // in place order

    // From now on this connection's reads share one snapshot until Release()
    // or a write, as the SIM Manager reads for one session. Unless grouped,
    // every write is a transaction of its own, committed before the call
    // returns, so no call leaves a lock held; other connections see only
    // committed states.
    void ShareReads();

    // From now on this connection's writes share one write transaction, as
    // the SIM Manager writes for one session: committed once it holds
    // `writesPerCommit` writes, at Release(), and as soon as the card has not
    // been called for `idle`, so another connection's write (a change of the
    // card's state) waits for no longer than that. Reads while a group is
    // open read what it holds. A call that changes nothing opens no group.
    // Each entry is one row: a process that dies leaves whole entries.
    void GroupWrites(std::uint32_t writesPerCommit, std::chrono::milliseconds idle);

    // Ends the shared snapshot and nothing else; the next read takes a fresh
    // one (inside a group, the group's own).
    void ReadAfresh();

    // Commits the writes the group holds and ends the shared snapshot; the
    // next read takes a fresh one. False when a group's commit failed since
    // the last Release (its writes are lost).
    bool Release();

private:
    struct Impl;
    explicit SimCard(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace handheld::sim
