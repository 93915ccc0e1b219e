#pragma once
// Geometry of the main window (640 x 480): where every control of its three
// pages goes, computed from the sizes of the texts, and which controls each
// page shows. No widgets here, so the arithmetic can be checked directly.

#include <array>
#include <map>
#include <span>
#include <utility>

#include "MeasureText.h"
#include "MessageBoxLayout.h"  // PixelRect

namespace kelvo::app {

enum MainPage : int {
    PageBackup = 0,
    PageRestore = 1,
    PageNetwork = 2,
};

// Control ids of dialog 102.
namespace MainId {
inline constexpr int BackupPageButton = 1000;
inline constexpr int RestorePageButton = 1001;
inline constexpr int NetworkPageButton = 1002;
inline constexpr int Version = 1003;
inline constexpr int BackupTitle = 1005;
inline constexpr int BackupDescription = 1006;
inline constexpr int RestoreNotice = 1007;
inline constexpr int DeviceCheck = 1010;
inline constexpr int SimCheck = 1011;
inline constexpr int AutoBackupCheck = 1012;
inline constexpr int BackupCaption = 1013;
inline constexpr int NameLabel = 1014;
inline constexpr int LocationLabel = 1015;
inline constexpr int NameEdit = 1016;
inline constexpr int LocationEdit = 1017;
inline constexpr int Change = 1018;
inline constexpr int Backup = 1019;
inline constexpr int RestoreCaption = 1020;
inline constexpr int RestoreList = 1021;
inline constexpr int Restore = 1022;
inline constexpr int Set = 1023;
inline constexpr int Add = 1024;
inline constexpr int OperatorTree = 1025;
inline constexpr int RestoreDescription = 1026;
inline constexpr int NetworkDescription = 1027;
inline constexpr int OperatorCaption = 1028;
inline constexpr int RestoreTitle = 1029;
inline constexpr int NetworkTitle = 1030;
// Not in the dialog template: the window makes them.
inline constexpr int RestoreDetails = 1031;  // what the chosen backup holds
inline constexpr int ShowContacts = 1032;
}  // namespace MainId

inline constexpr int kMainWidth = 640;
inline constexpr int kMainHeight = 480;
// Page texts are measured wrapped to this width and placed 2 pixels wider.
inline constexpr int kPageTextWrap = 364;
inline constexpr int kPageTextWidth = kPageTextWrap + 2;

// The automatic backup's tick box, under the location row, ends short of
// the action button beside it; its text is broken into lines to fit.
inline constexpr int kAutoBackupCheckWidth = 255;

// The area a page switch repaints: (223, 27) to (638, 478).
inline constexpr PixelRect kPageArea{223, 27, 638 - 223, 478 - 27};

// Pictures of a skinned button by state (bitmap ids; 0 = none).
struct ButtonPictures {
    int normal = 0;
    int latched = 0;
    int hover = 0;
    int pressed = 0;
    int disabled = 0;
};

inline constexpr ButtonPictures kBackupPagePictures{191, 193, 194, 193, 192};
inline constexpr ButtonPictures kRestorePagePictures{225, 227, 214, 227, 226};
inline constexpr ButtonPictures kNetworkPagePictures{212, 202, 216, 202, 213};
inline constexpr ButtonPictures kActionPictures{195, 0, 198, 197, 196};

// Sizes of the texts as MeasureText finds them in their controls.
struct MainLayoutInput {
    // Page texts, measured wrapped to kPageTextWrap (only the height counts).
    TextSize backupDescription;
    TextSize deviceCheck;
    TextSize simCheck;
    // Broken into lines already: the check box does not wrap.
    TextSize autoBackupCheck;
    TextSize backupCaption;
    TextSize restoreDescription;
    TextSize restoreNotice;
    TextSize restoreCaption;
    TextSize networkDescription;
    TextSize operatorCaption;
    // The two row labels, measured on one line.
    TextSize nameLabel;
    TextSize locationLabel;
};

// Rectangle of every control of dialog 102 except the hidden OK and Cancel.
using MainLayout = std::map<int, PixelRect>;

MainLayout ComputeMainLayout(const MainLayoutInput& input);

// The page buttons, in page order.
inline constexpr std::array<int, 3> kPageButtons{
    MainId::BackupPageButton, MainId::RestorePageButton, MainId::NetworkPageButton};

// The controls a page shows (and every other page hides).
std::span<const int> PageControls(int page);

// The labels that name a control for assistive technologies: label, control.
inline constexpr std::array<std::pair<int, int>, 4> kControlLabels{{
    {MainId::NameLabel, MainId::NameEdit},
    {MainId::LocationLabel, MainId::LocationEdit},
    {MainId::RestoreCaption, MainId::RestoreList},
    {MainId::OperatorCaption, MainId::OperatorTree},
}};

// Tab order of the window: the page buttons, then each page's controls as
// they are read, top to bottom and left to right, the page's action button
// last. Hidden controls are passed over, so one chain serves every page.
inline constexpr std::array<int, 16> kFocusOrder{
    MainId::BackupPageButton,  MainId::RestorePageButton,
    MainId::NetworkPageButton, MainId::DeviceCheck,
    MainId::SimCheck,          MainId::NameEdit,
    MainId::LocationEdit,      MainId::Change,
    MainId::AutoBackupCheck,   MainId::Backup,
    MainId::RestoreList,       MainId::Add,
    MainId::ShowContacts,      MainId::Restore,
    MainId::OperatorTree,      MainId::Set};

// The page a control belongs to; -1 for the controls every page shows.
int PageOf(int controlId);

}  // namespace kelvo::app
