#include <kelvo/files/contacts_files.h>
#include <kelvo/files/place_file.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

namespace kelvo::files {

bool PlaceFile(const std::filesystem::path& made, const std::filesystem::path& target,
               std::string* why) {
    std::error_code error;
    std::filesystem::rename(made, target, error);
    if (!error) return true;
    // Another file system: copied whole beside the target, then moved over it.
    const std::uintmax_t size = std::filesystem::file_size(made, error);
    std::vector<std::uint8_t> bytes(error ? 0 : static_cast<std::size_t>(size));
    std::ifstream in(made, std::ios::binary);
    if (error || !in.read(reinterpret_cast<char*>(bytes.data()),
                          static_cast<std::streamsize>(bytes.size()))) {
        *why = std::strerror(error ? error.value() : EIO);
        return false;
    }
    return ReplaceFile(target, bytes, why);
}

}  // namespace kelvo::files
