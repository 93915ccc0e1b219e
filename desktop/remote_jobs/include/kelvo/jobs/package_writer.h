// The provisioning package as it travels: a "CPF" resource written to a
// new file on the PC.
#pragma once

#include <kelvo/link/resource_source.h>

#include <filesystem>

namespace kelvo::jobs {

inline constexpr std::string_view kPackageResourceType = "CPF";
inline constexpr const char* kPackageTempFileName = "TempTarvikCPF.cpf";

// Creates `path` exclusively (it must not exist) and writes the package's
// bytes. False when there is no such package, when the file cannot be
// created, or when fewer bytes than the package holds reached it.
bool WritePackageToFile(const link::IResourceSource& resources, const std::filesystem::path& path,
                        int id);

}  // namespace kelvo::jobs
