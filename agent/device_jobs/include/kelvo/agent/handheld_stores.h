// The contact stores of the emulated handheld: its contact store's object
// model and its SIM Manager, behind the agent's narrow store interfaces.
#pragma once

#include "kelvo/agent/stores.h"

namespace handheld {
class Handheld;
}

namespace kelvo::agent {

class HandheldStores final : public ContactStores {
public:
    // `handheld` must outlive this object and every object it hands out.
    explicit HandheldStores(handheld::Handheld& handheld) : handheld_(handheld) {}
    std::unique_ptr<ContactCollection> OpenContacts(StoreUse use) override;
    std::unique_ptr<SimPhonebook> InitialiseSim() override;

private:
    handheld::Handheld& handheld_;
};

}  // namespace kelvo::agent
