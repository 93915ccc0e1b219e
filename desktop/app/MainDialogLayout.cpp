/*
 * Computes the rectangles of the main window's controls and tells which page each one belongs to.
 * ComputeMainLayout places the fixed controls, then runs one helper per page; each helper walks a
 * y position down from kPageTop, adding measured text heights and fixed gaps. All three pages are
 * laid out at once and overlap, so only the lists behind PageControls and PageOf keep them apart.
 * No state is kept between calls.
 */
#include "MainDialogLayout.h"

#include <algorithm>

namespace kelvo::app {

namespace {

constexpr int kPageX = 246;
constexpr int kPageTop = 78;
// Lists and trees end at this bottom edge.
constexpr int kListBottom = 410;
// The name and location rows start 16 pixels left of the page texts and end at 230 + 295 = 525, 10
// pixels short of the Change button at 535.
constexpr int kRowX = 230;
constexpr int kRowWidth = 295;
constexpr PixelRect kActionButton{509, 424, 93, 30};
constexpr int kActionWidth = 93;
constexpr int kActionHeight = 30;

// These three lists share no id. PageOf returns the first page that holds an id, so one entered in
// two lists would be reported for the earlier page only.
constexpr std::array kBackupControls{
    MainId::Backup,        MainId::Change,   MainId::BackupTitle,   MainId::BackupDescription,
    MainId::DeviceCheck,   MainId::SimCheck, MainId::BackupCaption, MainId::NameLabel,
    MainId::LocationLabel, MainId::NameEdit, MainId::LocationEdit,  MainId::AutoBackupCheck};
constexpr std::array kRestoreControls{MainId::Restore,       MainId::Add,
                                      MainId::RestoreTitle,  MainId::RestoreDescription,
                                      MainId::RestoreNotice, MainId::RestoreCaption,
                                      MainId::RestoreList,   MainId::RestoreDetails,
                                      MainId::ShowContacts};
// Under the restore list: two lines of what the chosen backup holds, then
// "Show Contacts...".
constexpr int kDetailsHeight = 34;
constexpr int kShowContactsHeight = 20;
constexpr std::array kNetworkControls{MainId::Set, MainId::NetworkTitle, MainId::NetworkDescription,
                                      MainId::OperatorCaption, MainId::OperatorTree};

// Each text pushes down everything below it: a description 32 pixels high puts the device check at
// 78 + 32 + 20 = 130.
void LayoutBackupPage(const MainLayoutInput& in, MainLayout& out) {
    int y = kPageTop;
    int h = in.backupDescription.cy;
    out[MainId::BackupDescription] = {kPageX, y, kPageTextWidth, h};
    y += h + 20;
    h = in.deviceCheck.cy;
    out[MainId::DeviceCheck] = {kPageX, y, kPageTextWidth, h};
    y += h + 15;
    h = in.simCheck.cy;
    out[MainId::SimCheck] = {kPageX, y, kPageTextWidth, h};
    y += h + 30;
    h = in.backupCaption.cy;
    out[MainId::BackupCaption] = {kPageX, y, kPageTextWidth, h};
    y += h + 20;

    // The wider label sets the column, so both edits start at the same x. Label widths of 46 and
    // 61 give 63: the edits start at 293 and are 232 wide, still ending at 525.
    const int labelWidth = std::max(in.nameLabel.cx, in.locationLabel.cx) + 2;
    // The location label's height serves both rows and both edits; the name label's height is not
    // used.
    const int rowHeight = in.locationLabel.cy;
    out[MainId::NameLabel] = {kRowX, y, labelWidth, rowHeight};
    out[MainId::NameEdit] = {kRowX + labelWidth, y, kRowWidth - labelWidth, rowHeight};
    y += rowHeight + 30;
    out[MainId::LocationLabel] = {kRowX, y, labelWidth, rowHeight};
    out[MainId::LocationEdit] = {kRowX + labelWidth, y, kRowWidth - labelWidth, rowHeight};
    // Centred on the location row; the halving truncates toward zero.
    out[MainId::Change] = {535, y - (kActionHeight - rowHeight) / 2, kActionWidth, kActionHeight};
    y += rowHeight + 20;
    // Ends at 246 + 255 = 501, 8 pixels before the action button at 509.
    out[MainId::AutoBackupCheck] = {kPageX, y, kAutoBackupCheckWidth, in.autoBackupCheck.cy};
}

void LayoutRestorePage(const MainLayoutInput& in, MainLayout& out) {
    int y = kPageTop;
    int h = in.restoreDescription.cy;
    out[MainId::RestoreDescription] = {kPageX, y, kPageTextWidth, h};
    y += h;
    h = in.restoreNotice.cy;
    out[MainId::RestoreNotice] = {kPageX, y, kPageTextWidth, h};
    y += h;
    h = in.restoreCaption.cy;
    out[MainId::RestoreCaption] = {kPageX, y, kPageTextWidth, h};
    const int b = y + h;
    // Worked up from the bottom edge: 410 - 20 - 34 = 356, so the details fill 356 to 390 and the
    // contacts button 390 to 410.
    const int detailsTop = kListBottom - kShowContactsHeight - kDetailsHeight;
    // The list takes what the texts leave. With b at 154 it starts at 159 and is 193 high, ending
    // at 352, 4 pixels above the details. The height equals 347 - b and is not clamped here.
    out[MainId::RestoreList] = {kPageX, b + 5, 285, detailsTop - 4 - (b + 5)};
    // As wide as the page's texts: nothing stands right of it.
    out[MainId::RestoreDetails] = {kPageX, detailsTop, kPageTextWidth, kDetailsHeight};
    out[MainId::ShowContacts] = {kPageX, kListBottom - kShowContactsHeight, 285,
                                 kShowContactsHeight};
    out[MainId::Add] = {536, b + 5, kActionWidth, kActionHeight};
}

void LayoutNetworkPage(const MainLayoutInput& in, MainLayout& out) {
    int y = kPageTop;
    int h = in.networkDescription.cy;
    out[MainId::NetworkDescription] = {kPageX, y, kPageTextWidth, h};
    y += h + 20;
    h = in.operatorCaption.cy;
    out[MainId::OperatorCaption] = {kPageX, y, kPageTextWidth, h};
    const int b = y + h;
    // The height cancels the start, b + 5 + 405 - b = 410, so the tree ends at kListBottom
    // whatever the texts measure.
    out[MainId::OperatorTree] = {kPageX, b + 5, 368, kListBottom - 5 - b};
}

}  // namespace

MainLayout ComputeMainLayout(const MainLayoutInput& input) {
    MainLayout out;
    // The page buttons and the version stack without gaps: each top is the bottom of the one
    // above, 27 + 110 = 137 and so on. Changing one height means moving those below it.
    out[MainId::BackupPageButton] = {2, 27, 217, 110};
    out[MainId::RestorePageButton] = {2, 137, 217, 110};
    out[MainId::NetworkPageButton] = {2, 247, 217, 110};
    out[MainId::Version] = {5, 357, 211, 107};
    // One rectangle can serve three buttons because each belongs to a different page; the titles
    // below share theirs for the same reason.
    for (const int id : {MainId::Backup, MainId::Restore, MainId::Set}) {
        out[id] = kActionButton;
    }
    for (const int id : {MainId::BackupTitle, MainId::RestoreTitle, MainId::NetworkTitle}) {
        out[id] = {224, 27, 400, 45};
    }
    LayoutBackupPage(input, out);
    LayoutRestorePage(input, out);
    LayoutNetworkPage(input, out);
    return out;
}

// The span points into constants that last for the whole run, so callers may keep it. An unknown
// page gives an empty span.
std::span<const int> PageControls(int page) {
    switch (page) {
        case PageBackup:
            return kBackupControls;
        case PageRestore:
            return kRestoreControls;
        case PageNetwork:
            return kNetworkControls;
        default:
            return {};
    }
}

// Change (1018) gives page 0, while Version (1003) is in no list and gives -1.
int PageOf(int controlId) {
    for (const int page : {PageBackup, PageRestore, PageNetwork}) {
        const std::span<const int> ids = PageControls(page);
        if (std::find(ids.begin(), ids.end(), controlId) != ids.end()) {
            return page;
        }
    }
    return -1;
}

}  // namespace kelvo::app
