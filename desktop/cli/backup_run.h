// The backup job as `kelvo backup` shows it, with the line that ends it
// when it does not succeed.
#pragma once

#include <kelvo/jobs/device_link.h>
#include <kelvo/resources/TextIds.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace kelvo::cli {

// What is said of the target after the job ended without success,
// `what` kTextCancelled or kTextJobFailed.
using LeftAloneLine = std::function<std::string(resources::TextId what)>;

// Pauses while the handheld is busy with another job: the signal that
// ended the pause, 0 when none did.
using BusyPause = std::function<int()>;

// Backs up the stores asked for into `target`, its progress headed by
// `shownName`; Ctrl+C cancels. None when the backup is complete (`cutTexts`
// then holds how many texts the handheld cut), else the exit code, the
// failure already said ("kelvo backup: ..."). With `whileBusy`, a handheld
// busy with another job is no failure: the backup begins again after each
// pause, until the handheld is free or a signal ends the wait.
std::optional<int> RunShownBackup(jobs::IDeviceLink& device, const std::filesystem::path& target,
                                  const std::string& shownName, bool wantDevice, bool wantSim,
                                  const LeftAloneLine& leftAlone, std::uint32_t& cutTexts,
                                  const BusyPause& whileBusy = {});

// After a backup into `backup`: the `cut` texts the handheld cut to what the
// file holds, and whose, on standard error ("kelvo backup: ..."); nothing
// when none was cut.
void ReportCutTexts(std::uint32_t cut, const std::filesystem::path& backup);

}  // namespace kelvo::cli
