// The SIM Manager, as the agent uses it:
//
//   std::unique_ptr<Sim> sim;
//   if (Failed(SimInitialize(hh, 0, nullptr, 0, sim)) || !sim) ...;
//   SimCaps caps{};  sim->GetDevCaps(kCapsAll, caps);
//   std::uint32_t used = 0, places = 0;
//   sim->GetPhonebookStatus(kStorageSim, &used, &places);
//   SimPhonebookEntry entry = EmptyEntry();
//   if (sim->ReadPhonebookEntry(kStorageSim, 1, entry) == S_OK) ...;
//   sim->Deinitialize();
//
// Initialise succeeds whether or not a card is inserted; every call that
// needs the card answers SIM_E_NOTINSERTED when there is none and
// SIM_E_PINREQUIRED while it is locked. A session is deinitialised by
// Deinitialize or by its destruction; calls after that answer E_HANDLE.
// Like the platform's, a session groups its reads of the card: a walk (the
// phonebook status, then reads of places) reads one snapshot of the card,
// taken afresh at every phonebook status and after every write or delete.
// Its writes and deletes are grouped too: committed a few hundred at a
// time, at every phonebook status and at deinitialisation, and a couple of
// milliseconds after the session's last call, so another session or a
// change of the card's state waits no longer than that. Other connections
// see only committed writes; Deinitialize answers E_FAIL when a commit of
// the session's failed.
// The Handheld (or fault switchboard) given must outlive the session.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "handheld/sim/sim_records.h"
#include "handheld/sim/sim_results.h"

namespace handheld {
class Faults;
class Handheld;
}  // namespace handheld

namespace handheld::sim {

// Notifications are not sent by this SIM Manager; the callback is kept.
using SimCallback = void (*)(std::uint32_t code, const void* data, std::uint32_t size,
                             std::uint32_t param);

class Sim {
public:
    virtual ~Sim() = default;
    virtual HRESULT GetDevCaps(std::uint32_t caps, SimCaps& out) = 0;
    virtual HRESULT GetPhonebookStatus(std::uint32_t storage, std::uint32_t* used,
                                       std::uint32_t* total) = 0;
    // S_OK when the entry was filled; SIM_E_NOTFOUND for an empty place.
    virtual HRESULT ReadPhonebookEntry(std::uint32_t storage, std::uint32_t index,
                                       SimPhonebookEntry& entry) = 0;
    // index from 1, or kFirstFreePlace. SIM_E_MEMORYFULL when no place is free.
    virtual HRESULT WritePhonebookEntry(std::uint32_t storage, std::uint32_t index,
                                        const SimPhonebookEntry& entry) = 0;
    virtual HRESULT DeletePhonebookEntry(std::uint32_t storage, std::uint32_t index) = 0;
    virtual HRESULT Deinitialize() = 0;
};

HRESULT SimInitialize(Handheld& handheld, std::uint32_t flags, SimCallback callback,
                      std::uint32_t param, std::unique_ptr<Sim>& out);
// The same over a card file, with `faults` (may be null) consulted.
HRESULT SimInitialize(const std::filesystem::path& cardFile, Faults* faults, std::uint32_t flags,
                      SimCallback callback, std::uint32_t param, std::unique_ptr<Sim>& out);

}  // namespace handheld::sim
