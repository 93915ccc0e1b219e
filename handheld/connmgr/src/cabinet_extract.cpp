// Unpacking with libgcab, entirely in memory: the cabinet comes from a
// memory stream and the file's bytes stay on its GCabFile.
#include <gio/gio.h>
#include <libgcab.h>

#include <cstring>

#include "glib_ptr.h"
#include "handheld/connmgr/cabinet.h"

namespace handheld::connmgr {
namespace {

using detail::GBytesPtr;
using detail::GErrorPtr;
using detail::GObjectPtr;

// Returns false so that a caller can report and fail in one step. `error` is borrowed and may be
// null; its message is added after the reason and a colon.
bool Refuse(std::string* why, const char* reason, GError* error) {
    if (why) {
        *why = reason;
        if (error && error->message) *why += std::string(": ") + error->message;
    }
    return false;
}

}  // namespace

// Expects the layout that ReadCabinetLayout made for this same package, because the cabinet's
// length and the expected file size are both taken from it.
std::optional<std::vector<std::uint8_t>> ExtractSetupXml(std::span<const std::uint8_t> package,
                                                         const CabinetLayout& layout,
                                                         std::string* why) {
    // g_bytes_new below copies cabinetBytes bytes, so a layout of another, longer package would
    // make it read past the span.
    if (layout.cabinetBytes > package.size()) {
        Refuse(why, "layout does not fit the package", nullptr);
        return std::nullopt;
    }
    // Only the cabinet part: the signature has been checked separately.
    GBytesPtr bytes(g_bytes_new(package.data(), layout.cabinetBytes));
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
    GObjectPtr<GCabCabinet> cabinet(gcab_cabinet_new());

    GError* raw = nullptr;
    const bool loaded = gcab_cabinet_load(cabinet.get(), stream.get(), nullptr, &raw);
    // Taking ownership before the result is looked at frees the error on every return path. After
    // a success `raw` is null and nothing is freed.
    GErrorPtr loadError(raw);
    if (!loaded) {
        Refuse(why, "cabinet cannot be read", loadError.get());
        return std::nullopt;
    }
    // GLib wants the error location to be null before a call; the previous error, if there was
    // one, belongs to loadError.
    raw = nullptr;
    const bool extracted =
        gcab_cabinet_extract(cabinet.get(), nullptr, nullptr, nullptr, nullptr, nullptr, &raw);
    GErrorPtr extractError(raw);
    if (!extracted) {
        Refuse(why, "cabinet data is damaged", extractError.get());
        return std::nullopt;
    }

    GPtrArray* folders = gcab_cabinet_get_folders(cabinet.get());
    if (!folders || folders->len != 1) {
        Refuse(why, "not one folder", nullptr);
        return std::nullopt;
    }
    auto* folder = static_cast<GCabFolder*>(g_ptr_array_index(folders, 0));
    GCabFile* file = gcab_folder_get_file_by_name(folder, "_setup.xml");
    if (!file) {
        Refuse(why, "no _setup.xml", nullptr);
        return std::nullopt;
    }
    GBytes* content = gcab_file_get_bytes(file);  // owned by the file
    if (!content) {
        Refuse(why, "_setup.xml was not unpacked", nullptr);
        return std::nullopt;
    }
    gsize size = 0;
    const auto* data = static_cast<const std::uint8_t*>(g_bytes_get_data(content, &size));
    // The unpacked size must equal the one the file entry declared, so data that unpacks to more
    // or less than announced is refused.
    if (size != layout.fileBytes || size > kMaxSetupXmlBytes) {
        Refuse(why, "_setup.xml has the wrong size", nullptr);
        return std::nullopt;
    }
    // The result is a copy because `content` goes away with the cabinet when this function
    // returns.
    return std::vector<std::uint8_t>(data, data + size);
}

}  // namespace handheld::connmgr
