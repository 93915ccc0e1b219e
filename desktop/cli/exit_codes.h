// What `kelvo` exits with: scripts rely on these.
#pragma once

namespace kelvo::cli {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitJobFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitNoDevice = 3;
// A job stopped by a signal exits as shells report one: 128 + its number
// (130 for Ctrl+C).
inline constexpr int kExitSignalBase = 128;
// Another job runs on the handheld; nothing was changed.
inline constexpr int kExitBusy = 4;
// An address-book push or pull went through, but some cards were not taken
// (refused, or left alone because someone changed them since).
inline constexpr int kExitNotAllTaken = 5;

}  // namespace kelvo::cli
