#pragma once
// Results of a modal run of a skinned dialog (QDialog::exec()).

#include <kelvo/base/dialog_result.h>

namespace kelvo::skin {

using kelvo::base::IDCANCEL;
using kelvo::base::IDOK;

}  // namespace kelvo::skin
