#pragma once
// Results of a modal run of a skinned dialog (QDialog::exec()).

namespace skin {

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

}  // namespace skin
