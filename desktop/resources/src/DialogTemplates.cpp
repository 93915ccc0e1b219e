#include <kelvo/resources/DialogTemplates.h>

#include <algorithm>
#include <array>

namespace kelvo::resources {

namespace {

using namespace ControlStyle;
using K = ControlKind;

// For the standard buttons 1 and 2, which every template has but neither shows nor enables; the
// buttons to be seen are separate SkinButton entries. OK adds DefaultButton, which makes its style
// 1 + 2 + 8 = 11.
constexpr std::uint32_t kHiddenOff = Hidden | Disabled;
// No bit set means visible, enabled, outside the tab order and without an alignment bit. Pictures
// shown from the start use it too, while the flying sheet frames 217 to 223 carry Hidden.
constexpr std::uint32_t kStatic = 0;
// OwnerDraw isn't included even though these entries are skin buttons, because CSkinButton sets
// that bit itself.
constexpr std::uint32_t kButton = TabStop;

// Main window.
constexpr std::array kMainControls{
    DialogControl{1000, K::SkinButton, kButton, "Backup Contacts", 0, 1, 13, 108, 55},
    DialogControl{1001, K::SkinButton, kButton, "Restore Contacts", 0, 1, 68, 108, 55},
    DialogControl{1002, K::SkinButton, kButton, "Network Settings", 0, 1, 123, 108, 55},
    DialogControl{1003, K::Static, AlignCentre, "Kelvo Assistant" KELVO_VERSION_LABEL, 0, 2, 178,
                  105, 53},
    DialogControl{1005, K::Static, AlignRight, "Backup Contacts", 0, 112, 13, 200, 22},
    DialogControl{1029, K::Static, AlignRight, "Restore Contacts", 0, 112, 13, 200, 22},
    DialogControl{1030, K::Static, AlignRight, "Network Settings", 0, 112, 13, 200, 22},
    DialogControl{1006, K::Static, kStatic, "Backup description", 0, 123, 39, 183, 28},
    DialogControl{1010, K::CheckBox, TabStop, "Contacts stored on Device", 0, 123, 72, 183, 10},
    DialogControl{1011, K::CheckBox, TabStop, "Contacts stored on SIM card", 0, 123, 88, 183, 10},
    DialogControl{1012, K::CheckBox, TabStop,
                  "Back up automatically when the handheld is connected", 0, 123, 190, 183, 20},
    DialogControl{1013, K::Static, kStatic, "Backup to this file:", 0, 123, 110, 183, 10},
    DialogControl{1014, K::Static, AlignRight, "Name:", 0, 115, 128, 30, 10},
    DialogControl{1016, K::Edit, TabStop | Border | AutoHScroll, "", 0, 147, 127, 115, 12},
    DialogControl{1015, K::Static, AlignRight, "Location:", 0, 115, 150, 30, 10},
    DialogControl{1017, K::Edit, TabStop | Border | AutoHScroll | ReadOnly, "", 0, 147, 149, 115,
                  12},
    DialogControl{1018, K::SkinButton, kButton, "Change...", 0, 267, 146, 46, 15},
    DialogControl{1019, K::SkinButton, kButton, "Backup", 0, 254, 212, 46, 15},
    DialogControl{1026, K::Static, kStatic, "Restore description", 0, 123, 39, 183, 28},
    DialogControl{1007, K::Static, kStatic, "Restore notice", 0, 123, 68, 183, 20},
    DialogControl{1020, K::Static, kStatic, "Restore from this file:", 0, 123, 90, 183, 10},
    DialogControl{1021, K::ListBox,
                  TabStop | Border | Notify | NoIntegralHeight | HScroll | VScroll, "", 0, 123, 102,
                  142, 103},
    DialogControl{1024, K::SkinButton, kButton, "Add...", 0, 268, 102, 46, 15},
    DialogControl{1022, K::SkinButton, kButton, "Restore", 0, 254, 212, 46, 15},
    DialogControl{1027, K::Static, kStatic, "Network description", 0, 123, 39, 183, 28},
    DialogControl{1028, K::Static, kStatic, "Select your mobile operator:", 0, 123, 78, 183, 10},
    DialogControl{1025, K::TreeView,
                  TabStop | Border | HasButtons | HasLines | LinesAtRoot | ShowSelAlways |
                      DisableDragDrop | NoToolTips,
                  "", 0, 123, 90, 184, 115},
    DialogControl{1023, K::SkinButton, kButton, "Set", 0, 254, 212, 46, 15},
    DialogControl{1, K::PushButton, kHiddenOff | DefaultButton, "OK", 0, 200, 225, 50, 14},
    DialogControl{2, K::PushButton, kHiddenOff, "Cancel", 0, 255, 225, 50, 14},
};

// Message box.
constexpr std::array kMessageBoxControls{
    DialogControl{1, K::PushButton, kHiddenOff | DefaultButton, "OK", 0, 40, 110, 50, 14},
    DialogControl{2, K::PushButton, kHiddenOff, "Cancel", 0, 100, 110, 50, 14},
    DialogControl{1031, K::SkinButton, kButton, "OK", 0, 24, 99, 46, 15},
    DialogControl{1032, K::SkinButton, kButton, "Cancel", 0, 88, 99, 46, 15},
    DialogControl{1045, K::Static, kStatic, "Message1", 0, 37, 40, 115, 12},
    DialogControl{1046, K::Static, kStatic, "Message2", 0, 37, 55, 115, 12},
    DialogControl{1047, K::Static, kStatic, "Message3", 0, 37, 70, 115, 12},
    DialogControl{1048, K::Picture, kStatic, "", 206, 13, 37, 21, 22},
    DialogControl{1049, K::Picture, kStatic, "", 215, 10, 42, 19, 19},
};

// Progress dialog.
constexpr std::array kProgressControls{
    DialogControl{1, K::PushButton, kHiddenOff | DefaultButton, "OK", 0, 40, 110, 50, 14},
    DialogControl{2, K::PushButton, kHiddenOff, "Cancel", 0, 100, 110, 50, 14},
    DialogControl{1034, K::SkinButton, kButton, "Cancel", 0, 108, 99, 46, 15},
    DialogControl{1035, K::Picture, kStatic, "", 205, 22, 29, 16, 15},
    DialogControl{1036, K::Picture, kStatic, "", 200, 122, 29, 14, 12},
    DialogControl{1037, K::Picture, Hidden, "", 217, 46, 28, 9, 9},
    DialogControl{1038, K::Picture, Hidden, "", 218, 53, 26, 9, 8},
    DialogControl{1039, K::Picture, Hidden, "", 219, 65, 25, 9, 8},
    DialogControl{1040, K::Picture, Hidden, "", 220, 75, 24, 10, 7},
    DialogControl{1041, K::Picture, Hidden, "", 221, 85, 25, 9, 7},
    DialogControl{1042, K::Picture, Hidden, "", 222, 98, 26, 7, 9},
    DialogControl{1043, K::Picture, Hidden, "", 223, 108, 28, 7, 9},
    DialogControl{1044, K::Static, kStatic, "Now backing up to", 0, 12, 45, 135, 10},
    DialogControl{1045, K::Static, kStatic,
                  "Please do not use the device until backup is finished.", 0, 12, 58, 135, 10},
    DialogControl{1046, K::Static, kStatic, "Now restoring...", 0, 12, 45, 135, 10},
    DialogControl{1047, K::Static, kStatic,
                  "Please do not use the device until restore is finished.", 0, 12, 58, 135, 10},
    DialogControl{1050, K::ProgressBar, Border, "", 0, 8, 83, 142, 7},
};

// Each template holds a span over one of the arrays above, which lets tables of different lengths
// share one type. The span owns nothing, so those arrays must keep static storage. Dialog units
// are measured against the dialog's font, so face and point size belong with the coordinates:
// changing one of them changes what the positions mean. The two small dialogs lack the Visible
// bit, unlike the main window.
constexpr std::array kTemplates{
    DialogTemplate{kMainDialogId, 320, 242,
                   DialogStyle::Popup | DialogStyle::Visible | DialogStyle::AppWindow, "System", 9,
                   kMainControls},
    DialogTemplate{kMessageBoxDialogId, 160, 120, DialogStyle::Popup | DialogStyle::Borderless,
                   "System", 10, kMessageBoxControls},
    DialogTemplate{kProgressDialogId, 160, 120, DialogStyle::Popup | DialogStyle::Borderless,
                   "System", 10, kProgressControls},
};

}  // namespace

const DialogControl* DialogTemplate::Find(int controlId) const {
    // The search stays within this template, so the same number can give different controls: 1045
    // is "Message1" in dialog 228 and the backup warning in dialog 229. Within a table the first
    // match wins, so a repeated number would hide the later entry.
    const auto it = std::find_if(controls.begin(), controls.end(),
                                 [controlId](const DialogControl& c) { return c.id == controlId; });
    // The pointer leads into a constant array, not into the template object, so it stays valid
    // even when the template it was asked of was a temporary copy.
    return it == controls.end() ? nullptr : &*it;
}

const DialogTemplate* FindDialogTemplate(int id) {
    // Only 102, 228 and 229 match. For any other number the result is nullptr, which has to be
    // tested before Find is called on it.
    const auto it = std::find_if(kTemplates.begin(), kTemplates.end(),
                                 [id](const DialogTemplate& t) { return t.id == id; });
    return it == kTemplates.end() ? nullptr : &*it;
}

// The captions are stored as UTF-8 bytes, so they are decoded as such on each call. Edits,
// pictures and lists have "" here and give an empty string.
QString DefaultText(const DialogControl& control) { return QString::fromUtf8(control.defaultText); }

}  // namespace kelvo::resources
