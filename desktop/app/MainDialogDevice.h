#pragma once
// What the main window's pages hand to the remote jobs: the program's own
// resources by type and number (the agent image, the provisioning packages).

#include <link/resource_source.h>

namespace kelvo::app {

// The program's compiled-in resources; lives for the whole run. Safe to
// use from the window thread and a worker at once.
const link::IResourceSource& ProgramResourceSource();

}  // namespace kelvo::app
