#pragma once
// Results with which a job or a modal dialog ends.

namespace kelvo::link {

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

}  // namespace kelvo::link
