// The fault switchboard of the emulated handheld.
//
// A fault is a name with an optional value, kept in the handheld folder so
// that a test or `handheld fault DIR set NAME [VALUE]` in one process can make
// a store or service in another process fail. Services consult it at the
// point where the real platform could fail. Names are free text; by habit
// "<area>.<what>[:<argument>]", for example:
//   "fs.busy:\Windows\RestoreContacts.cvs" = "1500"  the file refuses to open
//        (sharing violation) until 1500 ms after the fault was set.
//   "fs.busy:<path>" without a value: the file stays busy until cleared.
// Each service documents the faults it reads beside its own header.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace handheld {

struct Fault {
    std::string name;
    std::string value;       // empty when set without a value
    std::int64_t setAtMs{};  // wall clock (ms since the epoch) when it was set
};

class Faults {
public:
    virtual ~Faults() = default;

    virtual bool Set(std::string_view name, std::string_view value = {}) = 0;
    virtual bool Clear(std::string_view name) = 0;
    virtual bool ClearAll() = 0;
    virtual std::vector<Fault> List() = 0;  // ordered by name
    virtual std::optional<Fault> Get(std::string_view name) = 0;

    bool IsSet(std::string_view name) { return Get(name).has_value(); }

    // The value as a number; `fallback` when unset, empty or not a number.
    std::int64_t Number(std::string_view name, std::int64_t fallback);

    // Count-style faults ("fail the next N times"): true when the fault is set;
    // a numeric value is decremented and the fault cleared when it reaches 0.
    // A fault without a value answers true until it is cleared.
    virtual bool Consume(std::string_view name) = 0;

    // Time-style faults ("busy for N ms"): true while the fault is set and,
    // when it has a numeric value, fewer than that many ms have passed since
    // it was set.
    bool Active(std::string_view name);
};

}  // namespace handheld
