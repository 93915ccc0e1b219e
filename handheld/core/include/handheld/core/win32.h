// Win32-style numbers that cross the emulated handheld's interfaces, under
// the handheld's own namespace: `handheld::ERROR_SUCCESS` and the rest.
#pragma once

#include "kelvo/base/win32.h"

namespace handheld {

using namespace kelvo::base::win32;

}  // namespace handheld
