/*
 * Serves phonebook sessions over a SIM card kept in a file. SimInitialize opens the card, sets it
 * up for shared reads and grouped writes, and hands it to a session that owns it until
 * Deinitialize. A call that needs the card first checks that it is ready, then checks the
 * arguments, then lets a set fault fail it, and only then works on the entries. Reads stay in the
 * snapshot they began with, while a status, a write or a delete looks at the card afresh.
 */
#include "handheld/sim/sim_manager.h"

#include <chrono>
#include <utility>

#include "handheld/core/faults.h"
#include "handheld/core/handheld.h"
#include "handheld/sim/sim_card.h"
#include "handheld/sim/sim_faults.h"

namespace handheld::sim {

namespace {

constexpr std::uint32_t kMinPinLength = 4;
constexpr std::uint32_t kMaxPinLength = 8;

// A group is committed once it holds this many writes, or sooner when the card has gone uncalled
// for kIdleCommit. 600 writes in a row fill two groups, and the last 88 wait for the idle commit,
// a status or the session's end.
constexpr std::uint32_t kWritesPerCommit = 256;
constexpr std::chrono::milliseconds kIdleCommit{2};

class SimSession final : public Sim {
public:
    SimSession(std::unique_ptr<SimCard> card, Faults* faults)
        : card_(std::move(card)), faults_(faults) {}

    HRESULT GetDevCaps(std::uint32_t caps, SimCaps& out) override {
        if (const HRESULT hr = CardReady(); Failed(hr)) return hr;
        if (caps == 0 || (caps & ~kCapsAll) != 0) return E_INVALIDARG;
        // Asked after the readiness and argument checks, so a call they refuse does not use up a
        // counted fault.
        if (Fails(faults::kCaps)) return SIM_E_SIMFAILURE;
        const auto config = card_->Config();
        if (!config) return SIM_E_SIMFAILURE;
        out = SimCaps{};
        out.size = sizeof(SimCaps);
        out.params = caps;
        out.phonebookStorages = kStorageSim;
        out.minPhonebookIndex = 1;
        out.maxPhonebookIndex = config->places;
        out.maxAddressLength = config->maxAddress;
        out.maxTextLength = config->maxText;
        out.minLockingPasswordLength = kMinPinLength;
        out.maxLockingPasswordLength = kMaxPinLength;
        return S_OK;
    }

    HRESULT GetPhonebookStatus(std::uint32_t storage, std::uint32_t* used,
                               std::uint32_t* total) override {
        // The status begins a walk of the places: the card is read afresh.
        if (card_) card_->Release();
        // Checked after the release, so the state, the limits and the count all come from the new
        // read.
        if (const HRESULT hr = CardReady(); Failed(hr)) return hr;
        if (storage != kStorageSim) return SIM_E_INVALIDPARAMETER;
        if (Fails(faults::kStatus)) return SIM_E_SIMFAILURE;
        const auto config = card_->Config();
        const auto count = card_->UsedCount();
        if (!config || !count) return SIM_E_SIMFAILURE;
        if (used != nullptr) *used = *count;
        if (total != nullptr) *total = config->places;
        return S_OK;
    }

    HRESULT ReadPhonebookEntry(std::uint32_t storage, std::uint32_t index,
                               SimPhonebookEntry& entry) override {
        if (const HRESULT hr = CardReady(); Failed(hr)) return hr;
        if (storage != kStorageSim) return SIM_E_INVALIDPARAMETER;
        // The size is an input even for a read: the caller sets it first, and a struct of another
        // size is refused before anything is written into it.
        if (entry.size != sizeof(SimPhonebookEntry)) return E_INVALIDARG;
        if (Fails(faults::Read(index))) return SIM_E_SIMFAILURE;
        SimEntry stored;
        switch (card_->Read(index, stored)) {
            case ReadResult::kOk:
                break;
            case ReadResult::kEmpty:
                return SIM_E_NOTFOUND;
            case ReadResult::kBadPlace:
                return SIM_E_INVALIDINDEX;
            case ReadResult::kError:
                return SIM_E_SIMFAILURE;
        }
        // Reached only by a successful read, so a failed one leaves the caller's entry unchanged.
        // The empty entry supplies size and params, which the lines below do not set.
        entry = EmptyEntry();
        SetField(entry.address, stored.address);
        SetField(entry.text, stored.text);
        entry.addressType = stored.addressType;
        entry.numberingPlan = stored.numberingPlan;
        return S_OK;
    }

    HRESULT WritePhonebookEntry(std::uint32_t storage, std::uint32_t index,
                                const SimPhonebookEntry& entry) override {
        if (const HRESULT hr = CardReadyToWrite(); Failed(hr)) return hr;
        if (storage != kStorageSim) return SIM_E_INVALIDPARAMETER;
        // Index 0 has to be refused here: the card takes place 0 as a request for the first free
        // place, so it would store the entry wherever there is room.
        if (entry.size != sizeof(SimPhonebookEntry) || index == 0) return E_INVALIDARG;
        SimEntry stored;
        stored.place = index == kFirstFreePlace ? 0 : index;
        // Fields not named in params go to the card with the SimEntry defaults, not with what the
        // place held before.
        if ((entry.params & kParamAddress) != 0) {
            auto address = FieldText(entry.address);
            if (!address) return E_INVALIDARG;
            stored.address = std::move(*address);
        }
        if ((entry.params & kParamText) != 0) {
            auto text = FieldText(entry.text);
            if (!text) return E_INVALIDARG;
            stored.text = std::move(*text);
        }
        if ((entry.params & kParamAddressType) != 0) stored.addressType = entry.addressType;
        if ((entry.params & kParamNumberingPlan) != 0) stored.numberingPlan = entry.numberingPlan;
        if (Fails(faults::kWrite)) return SIM_E_SIMFAILURE;
        switch (card_->Write(stored)) {
            case WriteResult::kOk:
                return S_OK;
            case WriteResult::kFull:
                return SIM_E_MEMORYFULL;
            case WriteResult::kBadPlace:
                return SIM_E_INVALIDINDEX;
            case WriteResult::kTextTooLong:
                return SIM_E_TEXTTOOLONG;
            case WriteResult::kAddressTooLong:
                return SIM_E_ADDRESSTOOLONG;
            case WriteResult::kError:
                return SIM_E_SIMFAILURE;
        }
        return SIM_E_SIMFAILURE;
    }

    HRESULT DeletePhonebookEntry(std::uint32_t storage, std::uint32_t index) override {
        if (const HRESULT hr = CardReadyToWrite(); Failed(hr)) return hr;
        if (storage != kStorageSim) return SIM_E_INVALIDPARAMETER;
        const auto config = card_->Config();
        if (!config) return SIM_E_SIMFAILURE;
        // Delete answers only yes or no, so the range is checked first to tell the two failures
        // apart: on a card of 10 places, 11 is an invalid index, while an empty place 2 is not
        // found.
        if (index < 1 || index > config->places) return SIM_E_INVALIDINDEX;
        if (Fails(faults::kDelete)) return SIM_E_SIMFAILURE;
        return card_->Delete(index) ? S_OK : SIM_E_NOTFOUND;
    }

    // E_FAIL when writes the session was answered for could not be committed.
    HRESULT Deinitialize() override {
        if (!card_) return E_HANDLE;
        const bool committed = card_->Release();
        // The card is let go even when the commit failed, so a second call gets E_HANDLE rather
        // than another try.
        card_.reset();
        return committed ? S_OK : E_FAIL;
    }

private:
    // The answer of a call that needs the card, when it cannot be used.
    HRESULT CardReady() {
        if (!card_) return E_HANDLE;
        const auto state = card_->State();
        if (!state) return SIM_E_SIMFAILURE;
        switch (*state) {
            case CardState::kReady:
                return S_OK;
            case CardState::kAbsent:
                return SIM_E_NOTINSERTED;
            case CardState::kLocked:
                return SIM_E_PINREQUIRED;
        }
        return SIM_E_SIMFAILURE;
    }

    // A write goes by the card as it is now, not as the walk's snapshot
    // found it: a card locked meanwhile takes no write.
    HRESULT CardReadyToWrite() {
        // Runs before CardReady has looked at card_, hence a null check of its own.
        if (card_) card_->ReadAfresh();
        return CardReady();
    }

    bool Fails(std::string_view fault) { return faults_ != nullptr && faults_->Consume(fault); }

    std::unique_ptr<SimCard> card_;
    // Not owned and may be null; when set, it must outlive the session.
    Faults* faults_;
};

}  // namespace

HRESULT SimInitialize(const std::filesystem::path& cardFile, Faults* faults, std::uint32_t flags,
                      SimCallback /*callback*/, std::uint32_t /*param*/,
                      std::unique_ptr<Sim>& out) {
    // A session already held in out ends here, before the file is opened again, and a failure
    // below leaves out empty.
    out.reset();
    if (flags != 0) return E_INVALIDARG;  // notification classes are not offered
    if (faults != nullptr && faults->Consume(faults::kInitialize)) return SIM_E_SIMFAILURE;
    auto card = SimCard::Open(cardFile);
    if (!card) return SIM_E_SIMFAILURE;  // the handheld has no radio with a card slot
    card->ShareReads();
    // A restore's few hundred deletes and writes in a few commits; the
    // card's other users (a state change, another session) wait on a
    // session's lock only while it is writing.
    card->GroupWrites(kWritesPerCommit, kIdleCommit);
    out = std::make_unique<SimSession>(std::move(card), faults);
    return S_OK;
}

HRESULT SimInitialize(Handheld& handheld, std::uint32_t flags, SimCallback callback,
                      std::uint32_t param, std::unique_ptr<Sim>& out) {
    // The session keeps the pointer to the handheld's faults, so the handheld must outlive it.
    return SimInitialize(SimCard::FileIn(handheld.root()), &handheld.faults(), flags, callback,
                         param, out);
}

}  // namespace handheld::sim
