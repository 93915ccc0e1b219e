#pragma once

// The dialog templates 102 (main window), 228 (message box) and 229
// (progress dialog) as tables of their controls. Positions are the
// template's own dialog units; every window moves its controls in pixels
// during its layout, so they only matter until then.

#include <QString>
#include <cstdint>
#include <span>

namespace kelvo::resources {

enum class ControlKind {
    PushButton,  // standard push button (ids 1 and 2)
    SkinButton,  // push button drawn by CSkinButton
    Static,      // text static
    Picture,     // static showing a bitmap (bitmapId)
    CheckBox,    // auto check box
    Edit,
    ListBox,
    TreeView,
    ProgressBar,
};

// Control style bits (our own numbering, one bit per template style word).
namespace ControlStyle {
inline constexpr std::uint32_t Hidden = 1u << 0;    // not WS_VISIBLE
inline constexpr std::uint32_t Disabled = 1u << 1;  // WS_DISABLED
inline constexpr std::uint32_t TabStop = 1u << 2;
inline constexpr std::uint32_t DefaultButton = 1u << 3;      // BS_DEFPUSHBUTTON
inline constexpr std::uint32_t OwnerDraw = 1u << 4;          // BS_OWNERDRAW (set by CSkinButton)
inline constexpr std::uint32_t AlignRight = 1u << 5;         // SS_RIGHT
inline constexpr std::uint32_t AlignCentre = 1u << 6;        // SS_CENTER
inline constexpr std::uint32_t AutoHScroll = 1u << 7;        // ES_AUTOHSCROLL
inline constexpr std::uint32_t ReadOnly = 1u << 8;           // ES_READONLY
inline constexpr std::uint32_t Notify = 1u << 9;             // LBS_NOTIFY
inline constexpr std::uint32_t NoIntegralHeight = 1u << 10;  // LBS_NOINTEGRALHEIGHT
inline constexpr std::uint32_t HScroll = 1u << 11;           // WS_HSCROLL
inline constexpr std::uint32_t VScroll = 1u << 12;           // WS_VSCROLL
inline constexpr std::uint32_t HasButtons = 1u << 13;        // TVS_HASBUTTONS
inline constexpr std::uint32_t HasLines = 1u << 14;          // TVS_HASLINES
inline constexpr std::uint32_t LinesAtRoot = 1u << 15;       // TVS_LINESATROOT
inline constexpr std::uint32_t ShowSelAlways = 1u << 16;     // TVS_SHOWSELALWAYS
inline constexpr std::uint32_t DisableDragDrop = 1u << 17;   // TVS_DISABLEDRAGDROP
inline constexpr std::uint32_t NoToolTips = 1u << 18;        // TVS_NOTOOLTIPS
inline constexpr std::uint32_t Border = 1u << 19;            // WS_BORDER
}  // namespace ControlStyle

struct DialogControl {
    int id;
    ControlKind kind;
    std::uint32_t style;      // ControlStyle bits
    const char* defaultText;  // the template's caption (UTF-8); the windows replace it
    int bitmapId;             // Picture: the bitmap shown; 0 otherwise
    int x, y, cx, cy;         // dialog units
};

// Window style of a template (our own bits).
namespace DialogStyle {
inline constexpr std::uint32_t Popup = 1u << 0;
inline constexpr std::uint32_t Visible = 1u << 1;
inline constexpr std::uint32_t AppWindow = 1u << 2;   // WS_EX_APPWINDOW
inline constexpr std::uint32_t Borderless = 1u << 3;  // no caption, no frame
}  // namespace DialogStyle

struct DialogTemplate {
    int id;
    int cx, cy;            // dialog units
    std::uint32_t style;   // DialogStyle bits
    const char* fontFace;  // "System"
    int fontPointSize;
    std::span<const DialogControl> controls;

    // The control with the id, or nullptr.
    const DialogControl* Find(int controlId) const;
};

inline constexpr int kMainDialogId = 102;
inline constexpr int kMessageBoxDialogId = 228;
inline constexpr int kProgressDialogId = 229;

// The template, or nullptr when the program has none with that id.
const DialogTemplate* FindDialogTemplate(int id);

// The default text of a control as a QString (empty when there is none).
QString DefaultText(const DialogControl& control);

}  // namespace kelvo::resources
