// The fault switchboard of the emulated handheld.
//
// A fault is a name with an optional value, kept in the handheld folder so
// that a test or `handheld fault DIR set NAME [VALUE]` in one process can make
// a store or service in another process fail. Services consult it at the
// point where the real platform could fail. Names are
// "<area>.<what>[:<argument>]", for example:
//   "fs.busy:\Windows\RestoreContacts.cvs" = "1500"  the file refuses to open
//        (sharing violation) until 1500 ms after the fault was set.
//   "fs.busy:<path>" without a value: the file stays busy until cleared.
// Each library lists the faults it reads in its header as KnownFault entries
// (kCoreFaults below); `handheld fault` sets only those and lists them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace handheld {

// A name a library reads: `name` alone, or "name:ARGUMENT" (a path, an
// index) as `argument` says; `value` says what VALUE means ("" for none).
enum class FaultArgument { kNone, kRequired, kOptional };

struct KnownFault {
    std::string_view name;
    FaultArgument argument;
    std::string_view argumentName;  // "PATH", "N"
    std::string_view value;         // "MS", "N", or empty
    std::string_view meaning;
};

// Whether `name` is one that `known` lists (with its argument when it takes one).
bool IsKnownFault(std::span<const KnownFault> known, std::string_view name);

// The faults the core reads: the file system, the registry, processes.
inline constexpr std::array kCoreFaults{
    KnownFault{"fs.busy", FaultArgument::kRequired, "PATH", "MS",
               "the device file refuses to open (sharing violation) until MS ms after the "
               "fault was set, or until cleared"},
    KnownFault{"fs.hold", FaultArgument::kRequired, "PATH", "MS",
               "opening the device file waits until MS ms after the fault was set, or until "
               "cleared"},
    KnownFault{"fs.writehold", FaultArgument::kRequired, "PATH", "MS",
               "each write to the device file opened meanwhile waits until MS ms after the "
               "fault was set, or until cleared"},
    KnownFault{"fs.readfail", FaultArgument::kRequired, "PATH", "",
               "reads of the device file fail"},
    KnownFault{"fs.writefail", FaultArgument::kRequired, "PATH", "",
               "writes to the device file fail"},
    KnownFault{"reg.readfail", FaultArgument::kNone, "", "", "every registry query fails"},
    KnownFault{"reg.writefail", FaultArgument::kNone, "", "",
               "every registry set, create and delete fails"},
    KnownFault{"proc.startfail", FaultArgument::kNone, "", "N",
               "starting a device process fails (the next N times)"},
};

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
