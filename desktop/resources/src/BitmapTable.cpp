/*
 * Keeps a compiled-in list of the bitmaps the program knows and answers lookups on it. One call
 * hands out the whole list as a view, the other searches it by resource number. Neither copies an
 * entry or touches pixel data, so a number can be checked before anything is decoded, and what
 * they return stays valid for the rest of the run.
 */
#include <kelvo/resources/BitmapTable.h>

#include <algorithm>
#include <array>

namespace kelvo::resources {

namespace {

// Each entry gives the resource number, width, height and colour depth in bits, then a
// description; 199, for one, is 320 wide and 240 high. The numbers have gaps (203, 209, 210 and
// 224 are absent), so a number can't be turned into an array position. The array takes its length
// from the entries.
constexpr std::array kBitmaps{
    BitmapInfo{191, 217, 110, 8,
               "Backup Contacts page button, normal: grey handheld, arrow, computer"},
    BitmapInfo{192, 217, 110, 8, "Backup Contacts page button, disabled: faded icon"},
    BitmapInfo{
        193, 217, 110, 24,
        "Backup Contacts page button, latched and pressed: coloured icon on a darker framed panel"},
    BitmapInfo{194, 217, 110, 24, "Backup Contacts page button, hover: coloured icon"},
    BitmapInfo{195, 93, 30, 24, "Action capsule, normal: mid-grey with a glossy upper half"},
    BitmapInfo{196, 93, 30, 24, "Action capsule, disabled: light grey"},
    BitmapInfo{197, 93, 30, 24, "Action capsule, pressed: dark with the bevel reversed"},
    BitmapInfo{198, 93, 30, 24, "Action capsule, hover: dark, glossy, light top edge"},
    BitmapInfo{199, 320, 240, 24, "Background of the 320 x 240 dialogs"},
    BitmapInfo{200, 29, 24, 24, "Disk drive"},
    BitmapInfo{201, 21, 21, 24, "Close button, normal"},
    BitmapInfo{202, 217, 110, 24, "Network Settings page button, latched and pressed"},
    BitmapInfo{204, 21, 21, 24, "Close button, hover"},
    BitmapInfo{205, 32, 30, 24, "Folder"},
    BitmapInfo{206, 43, 45, 24, "Information balloon with a blue letter i"},
    BitmapInfo{207, 640, 480, 24, "Background of the main window"},
    BitmapInfo{208, 21, 21, 24, "Minimise button, normal"},
    BitmapInfo{211, 21, 21, 24, "Minimise button, hover"},
    BitmapInfo{212, 217, 110, 8, "Network Settings page button, normal: grey globe with gear"},
    BitmapInfo{213, 217, 110, 8, "Network Settings page button, disabled"},
    BitmapInfo{214, 217, 110, 24, "Restore Contacts page button, hover"},
    BitmapInfo{215, 39, 39, 24, "Warning triangle with an exclamation mark"},
    BitmapInfo{216, 217, 110, 24, "Network Settings page button, hover"},
    BitmapInfo{217, 18, 18, 24, "Flying sheet, frame 1"},
    BitmapInfo{218, 18, 17, 24, "Flying sheet, frame 2"},
    BitmapInfo{219, 19, 17, 24, "Flying sheet, frame 3"},
    BitmapInfo{220, 20, 15, 24, "Flying sheet, frame 4"},
    BitmapInfo{221, 19, 15, 24, "Flying sheet, frame 5"},
    BitmapInfo{222, 14, 18, 24, "Flying sheet, frame 6"},
    BitmapInfo{223, 14, 19, 24, "Flying sheet, frame 7"},
    BitmapInfo{225, 217, 110, 8,
               "Restore Contacts page button, normal: grey computer, arrow, handheld"},
    BitmapInfo{226, 217, 110, 8, "Restore Contacts page button, disabled"},
    BitmapInfo{227, 217, 110, 24, "Restore Contacts page button, latched and pressed"},
    BitmapInfo{231, 16, 17, 4, "Network: two grey squares joined by a yellow square"},
    BitmapInfo{232, 16, 16, 4, "Ticked box"},
    BitmapInfo{233, 16, 16, 4, "Empty box"},
};

}  // namespace

std::span<const BitmapInfo> AllBitmaps() { return kBitmaps; }

const BitmapInfo* FindBitmapInfo(int id) {
    // A linear scan from the front, so the order of the entries doesn't matter while their numbers
    // differ; of two equal numbers the earlier entry would win.
    const auto it = std::find_if(kBitmaps.begin(), kBitmaps.end(),
                                 [id](const BitmapInfo& info) { return info.id == id; });
    // Asking for 203 runs to the end and gives nullptr, so callers must test the result.
    return it == kBitmaps.end() ? nullptr : &*it;
}

}  // namespace kelvo::resources
