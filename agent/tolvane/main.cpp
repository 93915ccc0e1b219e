// Tolvane, the device agent: started on the handheld with one command word.
#include "handheld/core/handheld.h"
#include "handheld/core/processes.h"
#include "kelvo/agent/agent_entry.h"
#include "kelvo/agent/handheld_stores.h"

int main(int argc, char** argv) {
    const std::unique_ptr<handheld::Handheld> device = handheld::Handheld::FromEnvironment();
    if (!device) return 0;  // not started on a handheld: nothing to report to
    kelvo::agent::HandheldStores stores(*device);
    kelvo::agent::ThreadMessageLoop idle;
    kelvo::agent::AgentServices services{*device, stores, idle};
    return static_cast<int>(
        kelvo::agent::RunAgent(services, handheld::CommandLineFromArgs(argc, argv)));
}
