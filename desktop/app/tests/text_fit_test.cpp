// Every text the window shows, in every language the program ships: the
// three pages, each message box and the progress window, measured in the
// font each control draws it in against the room the control gives it.
// Nothing may be cut, and no two texts may overlap.

#include <kelvo/base/dialog_result.h>
#include <kelvo/link/job_progress.h>
#include <kelvo/resources/CLanguageModule.h>
#include <kelvo/resources/Texts.h>
#include <kelvo/skin/ButtonLook.h>
#include <kelvo/skin/CSkinButton.h>
#include <kelvo/skin/FrameGeometry.h>
#include <kelvo/skin/SkinFont.h>

#include <QCheckBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <atomic>
#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "BackupSummary.h"
#include "CAddressBookDialog.h"
#include "CContactsWindow.h"
#include "CPathEdit.h"
#include "CProgressDialog.h"
#include "CSkinMessageBox.h"
#include "ContactsTableModel.h"
#include "MainDialogLayout.h"
#include "mainwindow_test_support.h"

namespace kelvo::app {
namespace {

using resources::LoadText;

// Measures each visible text of the program's windows against the space its control leaves for it,
// once per language. TextRoom turns one control into a Room, and ExpectTextsFit applies it to a
// window's direct children, also checking the window's edge and overlaps. The TextsFit fixture
// installs the language module before a test body builds its window and takes it away afterwards,
// so the installed module is state shared by the whole process. A window has to be shown before it
// is measured, because hidden controls are skipped without a failure.
struct Room {
    QRect available;  // where the control draws its text
    QRect needed;     // what the text takes there
};

// Where a label, check box, edit or skinned button draws its text and what
// the text needs there, in the control's own font. Nothing for a control
// without text.
std::optional<Room> TextRoom(const QWidget& control) {
    // The kinds are asked for in turn and the first match returns, so a skinned button is measured
    // by its own drawing rules before the plain push button test is reached.
    if (const auto* label = qobject_cast<const QLabel*>(&control)) {
        if (label->text().isEmpty()) return std::nullopt;
        const QRect inside = label->contentsRect();
        // A wrapping label may grow downwards, while any other label is measured as a single line,
        // where a line break does not start a new one.
        const int flags = static_cast<int>(label->alignment()) |
                          (label->wordWrap() ? Qt::TextWordWrap : Qt::TextSingleLine);
        // The height of 1 << 20 is there so that the measure is never limited by the label's own
        // height; only the width steers the wrapping, and a text with too many lines comes back
        // taller than the label.
        const QRect needed =
            QFontMetrics(label->font())
                .boundingRect(QRect(inside.topLeft(), QSize(inside.width(), 1 << 20)), flags,
                              label->text());
        // Only the size is kept. In a box that tall the measured position follows the alignment: a
        // vertically centred text 20 pixels high would lie at about y 524,278. Moving it to the
        // top left corner makes it comparable with the label.
        return Room{inside, QRect(inside.topLeft(), needed.size())};
    }
    if (const auto* check = qobject_cast<const QCheckBox*>(&control)) {
        if (check->text().isEmpty()) return std::nullopt;
        // The style works out the contents rectangle from the option alone, so it needs the check
        // box's size, state and font first. The result is the part beside the indicator, not the
        // whole widget.
        QStyleOptionButton option;
        option.initFrom(check);
        option.text = check->text();
        const QRect inside =
            check->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, check);
        // Its lines as the check box draws them (one, unless broken).
        const QSize text = check->fontMetrics().size(Qt::TextShowMnemonic, check->text());
        return Room{inside, QRect(inside.topLeft(), text)};
    }
    if (const auto* button = qobject_cast<const skin::CSkinButton*>(&control)) {
        if (button->text().isEmpty()) return std::nullopt;
        const QRect inside = skin::ButtonTextRect(button->DrawStyle(), button->rect(), {});
        // The font is built from the draw style, as the text rectangle is, and not taken from
        // button->font(), which need not be the font the button paints with.
        const QFontMetrics metrics(
            skin::MakeSkinFont(skin::ButtonFontHeight(button->DrawStyle()), true));
        return Room{inside, QRect(inside.topLeft(), QSize(metrics.horizontalAdvance(button->text()),
                                                          metrics.height()))};
    }
    if (const auto* push = qobject_cast<const QPushButton*>(&control)) {
        // Only flat push buttons are measured, with their whole rectangle as room. One with a
        // frame yields nothing and so takes no part in the overlap check either.
        if (push->text().isEmpty() || !push->isFlat()) return std::nullopt;
        const QFontMetrics metrics(push->font());
        return Room{push->rect(),
                    QRect(push->rect().topLeft(),
                          QSize(metrics.horizontalAdvance(push->text()), metrics.height()))};
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(&control)) {
        const auto* path = qobject_cast<const CPathEdit*>(edit);
        // A path edit may show something other than its full text, so it is asked for what it
        // shows. For other edits displayText() is what is on screen, which for a password field
        // means the mask characters.
        const QString shown = path != nullptr ? path->ShownText() : edit->displayText();
        if (shown.isEmpty()) return std::nullopt;
        // The edit's frame and its own two-pixel margin on either side.
        const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
        // With a frame of 1 pixel, an edit 200 wide and 24 high leaves 194 by 22: 3 pixels go on
        // the left and right, 1 at the top and bottom.
        const QRect inside = edit->rect().adjusted(frame + 2, frame, -frame - 2, -frame);
        const QFontMetrics metrics(edit->font());
        return Room{inside, QRect(inside.topLeft(),
                                  QSize(metrics.horizontalAdvance(shown), metrics.height()))};
    }
    // Controls of other kinds, such as a table, a tree or a progress bar, have no single text to
    // measure. The tests that care about them check them separately.
    return std::nullopt;
}

// Names a control in a failure message by its object name and text. The path edit is asked before
// the general line edit so that the message quotes the text that was measured.
std::string Describe(const QWidget& control) {
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(&control)) text = label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(&control)) text = button->text();
    if (const auto* path = qobject_cast<const CPathEdit*>(&control)) {
        text = path->ShownText();
    } else if (const auto* edit = qobject_cast<const QLineEdit*>(&control)) {
        text = edit->displayText();
    }
    return "control " + control.objectName().toStdString() + " \"" + text.toStdString() + "\"";
}

// Every visible text of the window fits its control, lies inside the
// window, and overlaps no other visible text.
void ExpectTextsFit(const QWidget& window, const std::string& where) {
    // Holds the texts already checked, in window coordinates. Each new text is compared with those
    // before it, so every pair is looked at once.
    std::vector<std::pair<const QWidget*, QRect>> shown;
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        // Only direct children count, because geometry() and pos() are relative to the parent: for
        // these alone they can be compared with window.rect() and with each other. Visibility
        // keeps the controls of a page that is not showing from being reported as overlaps.
        if (!control->isVisible() || control->parentWidget() != &window) continue;
        const std::optional<Room> room = TextRoom(*control);
        if (!room) continue;
        EXPECT_LE(room->needed.width(), room->available.width())
            << where << ": " << Describe(*control) << " is cut at the right";
        EXPECT_LE(room->needed.height(), room->available.height())
            << where << ": " << Describe(*control) << " is cut at the bottom";
        EXPECT_TRUE(window.rect().contains(control->geometry()))
            << where << ": " << Describe(*control) << " runs out of the window";
        // The part beyond the control is cut off first, since that was reported above and should
        // not count as an overlap too. A label at x 10 with 100 pixels of room and a text of 130
        // takes the columns 10 to 109.
        const QRect text = room->needed.intersected(room->available).translated(control->pos());
        for (const auto& [other, otherText] : shown) {
            // Texts that merely touch pass: one ending at column 109 and one starting at column
            // 110 share no pixel.
            EXPECT_FALSE(text.intersects(otherText))
                << where << ": " << Describe(*control) << " overlaps " << Describe(*other);
        }
        shown.emplace_back(control, text);
    }
}

// The language of a module (English: the program's own texts).
struct Language {
    // Becomes part of the test's name and of the saved pictures' names, so it must be unique and
    // made of letters, digits or underscores only.
    std::string name;
    resources::LanguageId id;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Language. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const Language& language, std::ostream* out) { *out << language.name; }

// Each entry runs every TextsFit test once more. Any entry but English needs its module in the
// program's folder, or its tests fail in SetUp.
const std::vector<Language> kLanguages{
    {"English", resources::kLangEnglishUs},
    {"ChineseTraditional", 0x0404},
    {"Danish", 0x0406},
    {"German", 0x0407},
    {"French", 0x040c},
    {"Italian", 0x0410},
    {"Dutch", 0x0413},
    {"Swedish", 0x041d},
    {"ChineseSimplified", 0x0804},
    {"Portuguese", 0x0816},
    {"Spanish", 0x0c0a},
};

// The window under test is a local of the test body, so it is built after SetUp and destroyed
// before TearDown.
class TextsFit : public ::testing::TestWithParam<Language> {
protected:
    void SetUp() override {
        // English has no module to load. It relies on the previous test's TearDown having removed
        // any other language.
        if (GetParam().id == resources::kLangEnglishUs) return;
        std::unique_ptr<resources::CLanguageModule> module = resources::CLanguageModule::LoadBeside(
            testing::ProgramFolder(), QStringLiteral("KelvoAssistant"), GetParam().id);
        // A fatal failure here makes GoogleTest skip the body, so a missing module is not hidden
        // by measuring the English texts under another language's name. TearDown still runs.
        ASSERT_NE(module, nullptr) << "no language module for " << GetParam().name;
        resources::SetLanguageModule(std::move(module));
    }
    void TearDown() override { resources::SetLanguageModule(nullptr); }
};

// Every line of a tree, its picture and text, fits the tree's width.
void ExpectTreeLinesFit(const QTreeWidget& tree) {
    // Stands in for the option the view would build when painting, with the tree's own font and
    // icon size, so that the delegate's size hint is that of the real line.
    QStyleOptionViewItem option;
    option.initFrom(&tree);
    option.font = tree.font();
    option.decorationSize = tree.iconSize();
    option.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    int lines = 0;
    // The iterator wants a non-const tree, but the walk only reads. It also visits items under
    // closed parents, whose visualRect is empty, so the caller has to expand the tree first.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(&tree)); *it != nullptr; ++it) {
        const QModelIndex index = tree.indexFromItem(*it);
        const QRect line = tree.visualRect(index);
        const int needed = tree.itemDelegate()->sizeHint(option, index).width();
        // The line's x is its indentation, which the size hint leaves out: a line at x 40 that
        // needs 150 pixels fits a viewport of 190 or more. The viewport is used because frame and
        // scroll bar take their share of the tree's own width.
        EXPECT_LE(line.x() + needed, tree.viewport()->width())
            << "tree line \"" << (*it)->text(0).toStdString() << "\" is cut";
        ++lines;
    }
    // Without this a tree that was never filled would pass, as the loop would check nothing.
    EXPECT_GT(lines, 0) << "an empty tree";
}

TEST_P(TextsFit, OnEveryPage) {
    testing::ShownMainWindow window;
    for (const int page : {PageBackup, PageRestore, PageNetwork}) {
        // One window serves all pages, so the switch must come before the measuring, which sees
        // only what is visible at that moment.
        window->SwitchPage(page);
        ExpectTextsFit(*window, "page " + std::to_string(page));
        testing::SaveMainGrab(*window, QStringLiteral("texts-%1-page-%2")
                                           .arg(QString::fromStdString(GetParam().name))
                                           .arg(page));
    }
    const auto* tree = qobject_cast<const QTreeWidget*>(window->Control(MainId::OperatorTree));
    ASSERT_NE(tree, nullptr);
    // Opens every branch so that the deeper, more indented lines have a rectangle to be measured.
    const_cast<QTreeWidget*>(tree)->expandAll();
    ExpectTreeLinesFit(*tree);
}

// What the restore page says of the chosen backup, at its longest: the
// latest date of the year, sizes and counts of many digits.
TEST_P(TextsFit, InTheChosenBackupsDetails) {
    testing::ShownMainWindow window;
    window->SwitchPage(PageRestore);
    BackupSummary summary;
    summary.readable = true;
    summary.size = 987'654'321;
    summary.written = QDateTime(QDate(2027, 12, 28), QTime(23, 59, 58));
    summary.deviceCount = 99'999;
    summary.simCount = 9'999;
    auto* details = qobject_cast<QLabel*>(window->Control(MainId::RestoreDetails));
    ASSERT_NE(details, nullptr);
    // The text is put straight into the label, so no backup file with such numbers is needed. The
    // locale is the one of the texts, since it shapes the date and the digit grouping.
    details->setText(SummaryText(summary, resources::TextLocale()));
    // ExpectTextsFit passes over hidden controls, so a hidden label would count as fitting. The
    // button is required as well because the long details could run into it.
    ASSERT_TRUE(details->isVisible());
    ASSERT_TRUE(window->Control(MainId::ShowContacts)->isVisible());
    ExpectTextsFit(*window, "restore details");
    testing::SaveMainGrab(
        *window, QStringLiteral("texts-%1-details").arg(QString::fromStdString(GetParam().name)));
}

// The contacts window: each column's title fits its column, so do a long
// number and a usual address, and the menu of the list names every action.
TEST_P(TextsFit, InTheContactsWindow) {
    // No file has this path, so the columns are measured in a list without contacts and the
    // reading ends with the status line expected below.
    CContactsWindow contacts(QStringLiteral("/nonexistent/Contacts_all.cvs"));
    contacts.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&contacts));
    const QHeaderView* header = contacts.Table()->horizontalHeader();
    // The last column is left out: with four columns, 0, 1 and 2 are compared. The size hint is
    // the width the header itself asks for, its margins included.
    for (int column = 0; column + 1 < header->count(); ++column)
        EXPECT_LE(header->sectionSizeHint(column), header->sectionSize(column)) << column;
    const QFontMetrics cells = contacts.Table()->fontMetrics();
    // A cell's text stands a few pixels in from each side.
    const int margins =
        2 * (contacts.Table()->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
    for (const auto& [column, text] :
         {std::pair{ContactsTableModel::ColumnPhone, "+1 555 0112672839"},
          std::pair{ContactsTableModel::ColumnPhone, "+44 20 7946 0958"},
          std::pair{ContactsTableModel::ColumnEmail, "olivia113@example.com"},
          std::pair{ContactsTableModel::ColumnEmail, "anna.kowalska@firma.pl"}})
        EXPECT_LE(cells.horizontalAdvance(QLatin1String(text)) + margins,
                  header->sectionSize(column))
            << text;
    // The status is compared only after the reading is over, since until then it may hold another
    // text.
    EXPECT_TRUE(testing::WaitUntil([&] { return contacts.IsRead(); }));
    EXPECT_EQ(contacts.Status()->text(), LoadText(resources::kTextInvalidFileLine));
    // Some of these texts are not on screen in this state, so they are only checked for being
    // present in the language.
    for (const resources::TextId text :
         {resources::kTextShowContacts, resources::kTextRemoveFromList,
          resources::kTextOpenContainingFolder, resources::kTextContactsTitle,
          resources::kTextContactsSearch, resources::kTextContactsReading,
          resources::kTextContactsShown, resources::kTextContactsWhereDevice,
          resources::kTextContactsWhereSim, resources::kTextSendToAddressBook,
          resources::kTextAddFromAddressBook})
        EXPECT_FALSE(LoadText(text).isEmpty()) << text;
}

// The address-book dialog: every label, field and button whole, in every
// language, and each text there.
TEST_P(TextsFit, InTheAddressBookDialog) {
    for (const auto purpose :
         {CAddressBookDialog::Purpose::Send, CAddressBookDialog::Purpose::Add}) {
        // Both purposes are measured, since the dialog may word or arrange its controls
        // differently for each.
        CAddressBookDialog dialog(purpose, nullptr, nullptr);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        ExpectTextsFit(dialog, "address-book dialog");
        testing::SaveGrab(dialog.grab().toImage(), QStringLiteral("texts-%1-addressbook-%2")
                                                       .arg(QString::fromStdString(GetParam().name))
                                                       .arg(static_cast<int>(purpose)));
    }
    // TextRoom returns nothing for an empty text, so a string missing from a module would slip
    // through the measuring above. Here it fails by its id.
    for (const resources::TextId text :
         {resources::kTextAddressBookTitle, resources::kTextAddressBookServer,
          resources::kTextAddressBookUser, resources::kTextAddressBookPassword,
          resources::kTextAddressBookRemember, resources::kTextAddressBookFind,
          resources::kTextAddressBookList, resources::kTextAddressBookFinding,
          resources::kTextAddressBookSend, resources::kTextAddressBookAdd,
          resources::kTextAddressBookCaFile, resources::kTextAddressBookSystemCas,
          resources::kTextAddressBookChooseCa, resources::kTextCertificateFilter,
          resources::kTextDavCertificateWindow})
        EXPECT_FALSE(LoadText(text).isEmpty()) << text;
}

// Every message box the program shows, by string ids (0: no such line).
struct Box {
    // Together with the first line's id this labels a failure and names the saved picture.
    resources::TextId caption;
    bool warning;
    // Unused places stay 0, which BoxLine turns into an empty string and the measuring then skips.
    std::array<resources::TextId, 3> lines;
    // Loaded as it stands, without BoxLine, so a placeholder in it would not be filled.
    resources::TextId okText;
    bool cancel;
};

// The list is kept by hand: a message box added to the program is measured only once it has an
// entry here with the same texts and buttons.
const std::vector<Box> kBoxes{
    {resources::kTextNoDeviceCaption,
     true,
     {resources::kTextNoDeviceLine, {}, {}},
     resources::kTextOk,
     false},  // no handheld
    {resources::kTextSimWarningCaption,
     true,
     {resources::kTextSimWarningLine, {}, {}},
     resources::kTextOk,
     true},  // SIM not ready
    {resources::kTextOverwriteCaption,
     true,
     {resources::kTextOverwriteLine, {}, {}},
     resources::kTextOverwriteButton,
     true},  // overwrite a backup
    {resources::kTextCreateFailCaption,
     true,
     {resources::kTextCreateFailLine, {}, {}},
     resources::kTextOk,
     false},  // backup file not made
    {resources::kTextBackupCompleteCaption,
     false,
     {resources::kTextBackupCompleteLine, {}, {}},
     resources::kTextOk,
     false},  // backup complete
    {resources::kTextInvalidFileCaption,
     true,
     {resources::kTextInvalidFileLine, {}, {}},
     resources::kTextOk,
     false},  // not a backup file
    {resources::kTextRestoreConfirmCaption,
     true,
     {resources::kTextRestoreCountsQuestion, resources::kTextRestoreCannotCancel, {}},
     resources::kTextRestoreButton,
     true},  // the restore question
    {resources::kTextInvalidFileCaption,
     true,
     {resources::kTextChanged, resources::kTextRestoreAnyway, {}},
     resources::kTextYes,
     true},  // a backup changed since it was written
    {resources::kTextInvalidFileCaption,
     true,
     {resources::kTextChangedUndated, resources::kTextRestoreAnyway, {}},
     resources::kTextYes,
     true},
    {resources::kTextRestoreCompleteCaption,
     false,
     {resources::kTextRestoreCompleteLine, resources::kTextSafetyCopyUndo,
      resources::kTextResetDeviceLine},
     resources::kTextOk,
     false},  // restore complete, and how to undo it
    {resources::kTextRestoreCompleteCaption,
     false,
     {resources::kTextRestoreCompleteLine, resources::kTextSafetyCopyUndo,
      resources::kTextOddCountMany},
     resources::kTextOk,
     false},  // some left out
    {resources::kTextOverwriteCaption,
     true,
     {resources::kTextOverwriteNamed, {}, {}},
     resources::kTextOverwriteButton,
     true},  // the overwrite question, naming the file
    {resources::kTextRestorePageButton,
     false,
     {resources::kTextImportedInto, {}, {}},
     resources::kTextOk,
     false},  // what Add... made of a vCard file
    {resources::kTextNotStartedCaption,
     true,
     {resources::kTextNotStartedLine, resources::kTextFolderNotWritable, {}},
     resources::kTextOk,
     false},  // restore not started
    {resources::kTextNotStartedCaption,
     true,
     {resources::kTextNotStartedLine, resources::kTextHandheldNotWhole, {}},
     resources::kTextOk,
     false},
    {resources::kTextSetCompleteCaption,
     true,
     {resources::kTextTimNoteLine1, resources::kTextTimNoteLine2, {}},
     resources::kTextOk,
     false},  // network settings: a note
    {resources::kTextSetCompleteCaption,
     false,
     {resources::kTextSetCompleteLine, {}, {}},
     resources::kTextOk,
     false},  // network settings complete
    {resources::kTextNetworkPageButton,
     true,
     {resources::kTextNoSettingsLine, {}, {}},
     resources::kTextOk,
     false},  // an operator without settings
    {resources::kTextSentToBookCaption,
     false,
     {resources::kTextPushSummary, {}, {}},
     resources::kTextOk,
     false},  // a push's report
    {resources::kTextAddressBookFailedCaption,
     true,
     {resources::kTextPushSummary, resources::kTextLeftAloneCard, resources::kTextPushBrokenOff},
     resources::kTextOk,
     false},  // a push that left cards or broke off
    {resources::kTextAddedFromBookCaption,
     false,
     {resources::kTextPulledCards, {}, {}},
     resources::kTextOk,
     false},  // a pull's report
    {resources::kTextAddressBookTitle,
     true,
     {resources::kTextRemoveGoneQuestion, {}, {}},
     resources::kTextRemoveGoneButton,
     true},  // remove the cards of contacts gone from the backup?
};

// The restore question goes through one arg() call that fills five fields at once. The other texts
// use replace(), which leaves a text alone when it lacks the placeholder, so one chain serves them
// all. None of the inserted values contains a percent sign, so a later step cannot alter an
// earlier one's result. A text with fields beyond %3 needs a branch of its own.
QString BoxLine(resources::TextId id) {
    // The restore question's counts on both sides and the list's longest name.
    if (id == resources::kTextRestoreCountsQuestion)
        return LoadText(id).arg(
            QStringLiteral("99,999"), QStringLiteral("999"), QStringLiteral("99,999"),
            QStringLiteral("999"),
            LoadText(resources::kTextSafetyCopyPrefix) + QStringLiteral(" 2027-12-28 23-59-58"));
    // Fields filled with what a user's would hold: a folder, a count, a name.
    return id == 0 ? QString()
                   : LoadText(id)
                         .replace(QStringLiteral("%s"), QStringLiteral("/home/user/KelvoAssistant"))
                         .replace(QStringLiteral("%d"), QStringLiteral("12"))
                         .replace(QStringLiteral("%1"), QStringLiteral("Contacts_all.cvs"))
                         .replace(QStringLiteral("%2"), QStringLiteral("25/12/2026 09:30"))
                         .replace(QStringLiteral("%3"), QStringLiteral("Contacts from Google.vcf"));
}

TEST_P(TextsFit, InEveryMessageBox) {
    for (const Box& box : kBoxes) {
        CSkinMessageBox shown;
        shown.SetMessage(LoadText(box.caption), box.warning, BoxLine(box.lines[0]),
                         BoxLine(box.lines[1]), BoxLine(box.lines[2]), LoadText(box.okText),
                         box.cancel);
        shown.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
        const std::string where =
            "box " + std::to_string(box.caption) + "/" + std::to_string(box.lines[0]);
        ExpectTextsFit(shown, where);
        testing::SaveGrab(shown.grab().toImage(), QStringLiteral("texts-%1-box-%2-%3")
                                                      .arg(QString::fromStdString(GetParam().name))
                                                      .arg(box.caption)
                                                      .arg(box.lines[0]));
        // The text keeps clear of the caption band where the buttons leave room.
        const MessageBoxLayout& layout = shown.Layout();
        // This is where the text would start if it ended right at the buttons. With a band of 30,
        // a button at y 120 and a total of 60 it starts at 60, at least 34, so the check applies;
        // with a total of 100 it would start at 20 and the check is left out.
        if (layout.okButton.y - layout.total >= skin::kCaptionBandHeight + 4) {
            // Starting from the window's height lets the first shown line win the minimum, and
            // lines that are not shown do not count.
            int top = shown.height();
            for (int k = 0; k < 3; ++k) {
                if (layout.lineShown.at(static_cast<std::size_t>(k)))
                    top = std::min(top, shown.TextLine(k)->geometry().top());
            }
            EXPECT_GE(top, skin::kCaptionBandHeight + 4)
                << where << ": text under the caption band";
        }
        shown.reject();
    }
}

TEST_P(TextsFit, InTheProgressWindow) {
    // The job holds its own share of the flag, so the flag stays alive for as long as a copy of
    // the job does, even if the test body has already returned.
    auto release = std::make_shared<std::atomic<bool>>(false);
    // Does no work but keeps the dialog open while it is measured. Once the flag is set it ends
    // the dialog within about 5 ms.
    const link::JobFunction job([release](link::JobProgress& progress) {
        while (!release->load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        progress.EndDialog(base::IDOK);
    });
    struct Run {
        link::JobMode mode;
        QString name;
        QString safetyCopy;
        // 0 keeps the dialog's usual texts; ownNotice is then ignored.
        resources::TextId ownHeadline = {};  // an address book's job, a safety copy alone
        resources::TextId ownNotice = resources::kTextAddressBookNotice;
    };
    // W is among the widest letters, so 200 of them cannot fit on the headline and the dialog has
    // to shorten the name.
    const QString longName(200, QLatin1Char('W'));
    for (const Run& run : {Run{link::JobMode::Backup, QStringLiteral("Contacts_all.cvs"), {}},
                           Run{link::JobMode::Backup, longName + QStringLiteral(".cvs"), {}},
                           Run{link::JobMode::Restore, {}, {}},
                           Run{link::JobMode::Restore, {}, QStringLiteral("/tmp/safety.cvs")},
                           Run{link::JobMode::Backup,
                               QStringLiteral("Friends and family"),
                               {},
                               resources::kTextSendingToBook},
                           Run{link::JobMode::Backup, longName, {}, resources::kTextAddingFromBook},
                           Run{link::JobMode::Backup,
                               {},
                               QStringLiteral("/tmp/safety.cvs"),
                               resources::kTextSavingFirst,
                               resources::kTextBackupProgressNotice}}) {
        // The round before left the flag set. Without the reset the job would end at once and the
        // dialog could close before it is measured.
        release->store(false);
        CProgressDialog dialog;
        dialog.Setup(
            LoadText(run.mode == link::JobMode::Backup ? resources::kTextBackupProgressTitle
                                                       : resources::kTextRestoreProgressTitle),
            run.mode, run.name, QStringLiteral("/tmp/x.cvs"), true, true);
        dialog.SetSafetyCopyPath(run.safetyCopy);
        // The stored headline marks the name's place with %1, while SetOwnTexts is given it with
        // %s, so the mark is exchanged first.
        if (run.ownHeadline != 0)
            dialog.SetOwnTexts(
                LoadText(run.ownHeadline).replace(QLatin1String("%1"), QLatin1String("%s")),
                LoadText(run.ownNotice));
        dialog.SetJob(job);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        ExpectTextsFit(dialog, "progress of " + run.name.left(20).toStdString());
        // The labels of both modes are walked, and those that do not belong to this run are
        // skipped as hidden.
        for (const QLabel* text : {dialog.BackupHeadline(), dialog.BackupNotice(),
                                   dialog.RestoreHeadline(), dialog.RestoreNotice()}) {
            if (!text->isVisible()) continue;
            // ExpectTextsFit compares texts only with other texts. The bar has none that it
            // measures, so a headline running over it would go unnoticed without this check.
            const QRect drawn = TextRoom(*text)->needed.translated(text->pos());
            EXPECT_FALSE(drawn.intersects(dialog.Bar()->geometry()))
                << Describe(*text) << " covers the bar";
            if (dialog.CancelButton()->isVisible()) {
                // Here the whole button is kept clear, not just its caption as in the general
                // overlap check.
                EXPECT_FALSE(drawn.intersects(dialog.CancelButton()->geometry()))
                    << Describe(*text) << " covers Cancel";
            }
        }
        // Picks the two runs with the long name, 204 and 200 characters; the other names have
        // fewer than 20. As their headline is shortened, the tooltip must carry the full name.
        if (run.name.size() > 100) {
            EXPECT_EQ(dialog.BackupHeadline()->toolTip(), run.name) << "the whole name as tooltip";
        }
        // The flag has to be set before the wait, since the dialog hides only when the job ends.
        // Waiting here also lets the job finish before the dialog is destroyed at the end of the
        // round.
        release->store(true);
        EXPECT_TRUE(testing::WaitUntil([&] { return !dialog.isVisible(); }));
    }
}

// Ends each test's name with the language, as in Languages/TextsFit.OnEveryPage/German, so that
// one language can be run with a filter.
INSTANTIATE_TEST_SUITE_P(Languages, TextsFit, ::testing::ValuesIn(kLanguages),
                         [](const auto& param) { return param.param.name; });

}  // namespace
}  // namespace kelvo::app

// Widgets need a QApplication, which GoogleTest's stock main does not create, so this program
// brings its own main.
int main(int argc, char** argv) { return kelvo::app::testing::RunMainWindowTests(argc, argv); }
