#pragma once
// The desktop program's own resources ("EXE" 230, "CPF" packages) as the
// remote jobs read them.
//
//   kelvo::jobs::RemoteHandheldLink handheld(kelvo::app::ProgramResources());

#include <kelvo/link/resource_source.h>

namespace kelvo::app {

// Lives for the whole run: a job left running still reads it.
const link::IResourceSource& ProgramResources();

}  // namespace kelvo::app
