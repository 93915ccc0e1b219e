#pragma once
// Results with which a modal dialog or a job ends. The skinned dialogs and
// the link's jobs answer with the same numbers without knowing each other.

namespace kelvo::base {

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

}  // namespace kelvo::base
