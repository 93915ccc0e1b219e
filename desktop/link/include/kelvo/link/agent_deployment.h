// The device agent on the handheld: the image the desktop program carries
// as resource "EXE" 230, copied to "\Windows\Tolvane.exe" when a job needs
// it and deleted again when the main window closes.
//
//   if (!EnsureAgent(resources, &progress.CancelFlag())) fail();
//   ... CeCreateProcess(kAgentDevicePath, u"BackupAll", &info) ...
#pragma once

#include <kelvo/link/resource_source.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

namespace kelvo::link {

inline constexpr std::u16string_view kAgentDevicePath = u"\\Windows\\Tolvane.exe";
inline constexpr std::string_view kAgentResourceType = "EXE";
inline constexpr int kAgentResourceId = 230;
inline constexpr const char* kAgentTempFileName = "Tolvane.exe";
// One block of every file transfer between PC and handheld.
inline constexpr std::uint32_t kTransferBlockBytes = 1'048'576;
// A buffer of one block; null when it cannot be had.
std::unique_ptr<std::uint8_t[]> AllocateTransferBuffer();

// Writes the resource's bytes to a new file at `path` (an old file there is
// removed first, never written through). True when every byte was written.
bool WriteResourceToFile(const IResourceSource& resources, const std::filesystem::path& path,
                         int id, std::string_view type);

// The presence test: true when "\Windows\Tolvane.exe" exists and holds
// exactly the agent image. A partial or foreign file counts as absent, so
// the handheld only ever runs the agent this program carries.
bool IsAgentPresent(const IResourceSource& resources);

// Copies the agent image to the handheld through a private temporary copy
// on the PC. `cancel` is the running job's cancel flag, or null for the
// form without one. True when "\Windows\Tolvane.exe" holds the whole image;
// after a failed or cancelled copy the partial file is deleted at once.
bool DeployAgent(const IResourceSource& resources, const std::atomic<bool>* cancel = nullptr);

// The presence test, then DeployAgent when the agent is absent.
bool EnsureAgent(const IResourceSource& resources, const std::atomic<bool>* cancel = nullptr);

// Deletes the agent from the handheld (when the main window closes); the
// result is of no interest.
void RemoveAgent();

}  // namespace kelvo::link
