#pragma once
// Results with which a job or a modal dialog ends.

#include "kelvo/base/dialog_result.h"

namespace kelvo::link {

using base::IDCANCEL;
using base::IDOK;

}  // namespace kelvo::link
