#pragma once

// The program's bitmaps: ids, sizes and bit depths. Shared by the library
// and by the build-time tool that paints them, so both agree on every size.

#include <span>

namespace kelvo::resources {

struct BitmapInfo {
    int id;
    int width;
    int height;
    int bitsPerPixel;  // 24, 8 (palette) or 4 (palette of at most 16 colours)
    const char* what;  // what the picture shows
};

// Every bitmap the program holds, ordered by id.
std::span<const BitmapInfo> AllBitmaps();

// The bitmap's entry, or nullptr when the program has no bitmap with that id.
const BitmapInfo* FindBitmapInfo(int id);

// The sizes in which icon 128 is painted.
inline constexpr int kAppIconSizes[] = {16, 32, 48};

}  // namespace kelvo::resources
