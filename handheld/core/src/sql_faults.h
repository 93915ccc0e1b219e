// Faults and broadcasts kept in state.db.
#pragma once

#include <memory>

#include "handheld/core/broadcasts.h"
#include "handheld/core/faults.h"
#include "state_db.h"

namespace handheld {

// Reads are answered from a copy of the table in the shared StateDb, under its mutex; each write
// marks that copy stale first.
class SqlFaults final : public Faults {
public:
    explicit SqlFaults(std::shared_ptr<StateDb> state) : state_(std::move(state)) {}
    bool Set(std::string_view name, std::string_view value) override;
    bool Clear(std::string_view name) override;
    bool ClearAll() override;
    std::vector<Fault> List() override;
    std::optional<Fault> Get(std::string_view name) override;
    // Counts down in a transaction: "2" becomes "1", "1" deletes the row, and both answer true.
    // "0" is deleted but answers false; a value that is no number stays and answers true.
    bool Consume(std::string_view name) override;

private:
    std::shared_ptr<StateDb> state_;
};

class SqlBroadcasts final : public Broadcasts {
public:
    explicit SqlBroadcasts(std::shared_ptr<StateDb> state) : state_(std::move(state)) {}
    // wParam is stored as a signed 64-bit integer and cast back in List, so values with the top
    // bit set survive.
    bool Post(std::uint32_t window, std::uint32_t message, std::uint64_t wParam,
              std::u16string_view text) override;
    std::vector<Broadcast> List() override;
    bool Clear() override;

private:
    std::shared_ptr<StateDb> state_;
};

}  // namespace handheld
