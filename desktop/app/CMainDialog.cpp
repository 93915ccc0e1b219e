/*
 * Builds the main window from a dialog template and runs its backup, restore and network pages.
 * The constructor makes the controls, keeps them by id in m_controls, then creates the pages and
 * connects both. OnInitDialog prepares the data folder, starts the restore and backup pages and
 * lays the window out, with fonts and texts set before anything is measured. SwitchPage then shows
 * one page's controls and hides the others'. RunProgress and RunJob run a handheld job behind a
 * modal progress dialog, and ShowJobFailure tells how it failed. Both done and the destructor lead
 * to OnDestroy, which cleans up once.
 */
#include "CMainDialog.h"

#include <kelvo/base/dialog_result.h>
#include <kelvo/outcome/outcome_text.h>
#include <kelvo/profile/Profile.h>
#include <kelvo/resources/Bitmaps.h>
#include <kelvo/resources/DialogTemplates.h>
#include <kelvo/resources/Texts.h>
#include <kelvo/skin/ButtonLook.h>
#include <kelvo/skin/CCheckTreeCtrl.h>
#include <kelvo/skin/CSkinButton.h>
#include <kelvo/skin/FocusMark.h>
#include <kelvo/skin/ItemViewAccessible.h>
#include <kelvo/skin/SkinFont.h>

#include <QApplication>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QUrl>

#include "AccessibleNames.h"
#include "BackupPage.h"
#include "BackupPageRules.h"
#include "CPathEdit.h"
#include "CProgressDialog.h"
#include "CSkinMessageBox.h"
#include "CSystemctlAutoBackup.h"
#include "DialogControls.h"
#include "DialogTextExtent.h"
#include "MeasureText.h"
#include "NetworkPage.h"
#include "RestorePage.h"

namespace kelvo::app {

namespace {

// The local files of a drop that Add... would take: backup files, vCards
// and CSV files.
QStringList DroppedFiles(const QMimeData* data) {
    // An empty list means the drop is refused. Just the part after the last dot counts, in any
    // case: "Contacts.VCF" is taken, "contacts.vcf.zip" is not. Whether the file exists is not
    // looked at.
    QStringList files;
    if (data == nullptr) return files;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) continue;
        const QString path = url.toLocalFile();
        const QString suffix = QFileInfo(path).suffix().toLower();
        if (suffix == u"cvs" || suffix == u"vcf" || suffix == u"csv") files << path;
    }
    return files;
}

constexpr char kVersionSuffix[] = KELVO_VERSION_LABEL;

constexpr int kTitleFontHeight = 26;
constexpr int kTextFontHeight = 16;
constexpr int kVersionFontHeight = 20;

const QColor kTitleColour(184, 184, 184);
const QColor kVersionColour(234, 234, 234);
// A read-only edit keeps an opaque background in the window system's face colour.
const QColor kReadOnlyEditBackground(240, 240, 240);

// Template positions are dialog units; the layout moves every control in
// pixels, so a rough conversion only matters until then.
QRect TemplateRect(const resources::DialogControl& control) {
    // Doubles each value: a control at 10, 20 that is 50 wide and 14 high gets the pixel rectangle
    // 20, 40, 100, 28.
    return {control.x * 2, control.y * 2, control.cx * 2, control.cy * 2};
}

// The right-hand bit is tested first, so a style with both bits set aligns right; with neither,
// the text goes left.
Qt::Alignment StaticAlignment(std::uint32_t style) {
    if ((style & resources::ControlStyle::AlignRight) != 0) {
        return Qt::AlignRight | Qt::AlignTop;
    }
    if ((style & resources::ControlStyle::AlignCentre) != 0) {
        return Qt::AlignHCenter | Qt::AlignTop;
    }
    return Qt::AlignLeft | Qt::AlignTop;
}

// The widget returned is a child of parent, which deletes it. Null comes back for a progress bar
// or an unlisted kind, and CreateControls then skips that control.
QWidget* MakeControl(const resources::DialogControl& control, QWidget* parent) {
    const QString text = resources::DefaultText(control);
    switch (control.kind) {
        case resources::ControlKind::SkinButton: {
            auto* button = new skin::CSkinButton(parent);
            button->setText(text);
            // A push button in a QDialog is auto-default unless told otherwise, and Enter could
            // then press it from another control. Skin buttons are not made the default here; a
            // plain push button is when its template style says so.
            button->setAutoDefault(false);
            button->setDefault(false);
            return button;
        }
        case resources::ControlKind::PushButton: {
            auto* button = new QPushButton(text, parent);
            button->setAutoDefault(false);
            button->setDefault((control.style & resources::ControlStyle::DefaultButton) != 0);
            return button;
        }
        case resources::ControlKind::Static:
        case resources::ControlKind::Picture: {
            auto* label = new QLabel(text, parent);
            // Without this QLabel guesses the format, and a text or file name with angle brackets
            // in it could be taken for markup.
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(true);
            label->setAlignment(StaticAlignment(control.style));
            return label;
        }
        case resources::ControlKind::CheckBox: {
            auto* check = new QCheckBox(text, parent);
            // The base style's focus fill hardly shows on the skin.
            if (QStyle* style = skin::FocusMarkStyle()) check->setStyle(style);
            return check;
        }
        case resources::ControlKind::Edit: {
            // A read-only edit shows a path.
            if ((control.style & resources::ControlStyle::ReadOnly) != 0) {
                auto* path = new CPathEdit(parent);
                path->setText(text);
                return path;
            }
            return new QLineEdit(text, parent);
        }
        case resources::ControlKind::ListBox: {
            auto* list = new QListWidget(parent);
            list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            list->setSelectionMode(QAbstractItemView::SingleSelection);
            skin::UseSkinListAccessibility(list);
            return list;
        }
        case resources::ControlKind::TreeView:
            return new skin::CCheckTreeCtrl(parent);
        case resources::ControlKind::ProgressBar:
            break;
    }
    return nullptr;
}

// Negative sizes count as zero, so a width of -5 gives an empty control. A null control, one the
// template lacks, is passed over.
void Place(QWidget* control, const PixelRect& rect) {
    if (control != nullptr) {
        control->setGeometry(rect.x, rect.y, std::max(rect.width, 0), std::max(rect.height, 0));
    }
}

// Three roles are set because labels, edits and buttons each draw their text from a different one.
// No colour group is named, so the colour holds for the disabled and inactive states too.
void SetTextColour(QWidget* control, const QColor& colour) {
    QPalette palette = control->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    palette.setColor(QPalette::ButtonText, colour);
    control->setPalette(palette);
}

}  // namespace

// The window makes and owns its automatic backup switch here.
CMainDialog::CMainDialog(jobs::IHandheldLink& handheld, QWidget* parent)
    : CMainDialog(handheld, std::make_unique<CSystemctlAutoBackup>(), nullptr, parent) {}

// The caller keeps ownership of autoBackup, which has to outlive the window because the backup
// page is handed a reference to it.
CMainDialog::CMainDialog(jobs::IHandheldLink& handheld, IAutoBackupSwitch& autoBackup,
                         QWidget* parent)
    : CMainDialog(handheld, nullptr, &autoBackup, parent) {}

// The two constructors above each fill one of ownAutoBackup and autoBackup and leave the other
// null; with both null the backup page would be built on a null reference. The handheld is held by
// reference and must outlive the window, since OnDestroy, possibly run by the destructor, still
// calls it.
CMainDialog::CMainDialog(jobs::IHandheldLink& handheld,
                         std::unique_ptr<IAutoBackupSwitch> ownAutoBackup,
                         IAutoBackupSwitch* autoBackup, QWidget* parent)
    : skin::CBDialog(parent),
      m_handheld(handheld),
      m_pOwnAutoBackup(std::move(ownAutoBackup)),
      m_profile(QString::fromLatin1(profile::kCompanyKey),
                QString::fromLatin1(profile::kProfileName)),
      m_hIcon(resources::LoadAppIcon()) {
    m_bMinimize = true;
    // Backup files, vCards and CSV files dropped anywhere on it are added
    // as Add... adds them.
    setAcceptDrops(true);
    SetDialogSize(kMainWidth, kMainHeight);
    SetCaptionButtonPos(612, 3);
    SetBackgroundBitmap(207);
    SetCaption(resources::LoadText(resources::kTextWindowCaption));
    NameCaptionButtons(*this);
    // The order matters: the pages are handed a window whose controls exist, and ConnectControls
    // comes last because it needs both the page buttons and the pages themselves.
    CreateControls();
    m_pBackupPage = std::make_unique<BackupPage>(
        *this, handheld, autoBackup != nullptr ? *autoBackup : *m_pOwnAutoBackup);
    m_pRestorePage = std::make_unique<RestorePage>(*this, handheld);
    m_pNetworkPage = std::make_unique<NetworkPage>(*this, handheld);
    ConnectControls();
}

CMainDialog::~CMainDialog() {
    // The controls, deleted after the window's members, lose their focus
    // as they go.
    disconnect(m_focusWatch);
    // A window that was shown but never ended its run still cleans up.
    if (m_bShown) {
        // After a normal end of the run this does nothing, as done has called it already.
        OnDestroy();
    }
}

void CMainDialog::CreateControls() {
    // Without a template m_controls stays empty and Control returns null for every id, which is
    // one reason why its users test the result.
    const resources::DialogTemplate* dialogTemplate = resources::FindDialogTemplate(kTemplateId);
    if (dialogTemplate == nullptr) {
        return;
    }
    // The dialog's own font: the window system's default face, which edits,
    // the list and the tree keep.
    setFont(DefaultMeasureFont());
    for (const resources::DialogControl& control : dialogTemplate->controls) {
        QWidget* widget = MakeControl(control, this);
        if (widget == nullptr) {
            continue;
        }
        // The object name is the id in decimal, so control 1005 can be found as "1005".
        widget->setObjectName(QString::number(control.id));
        widget->setGeometry(TemplateRect(control));
        widget->setEnabled((control.style & resources::ControlStyle::Disabled) == 0);
        widget->setVisible((control.style & resources::ControlStyle::Hidden) == 0);
        // The map just borrows the pointer; the widget belongs to the window as its child. Should
        // an id come twice, the later widget takes the place of the earlier one in the map.
        m_controls[control.id] = widget;
    }
    // What the template lacks: the restore page's view of the chosen backup.
    auto* details = new QLabel(this);
    details->setTextFormat(Qt::PlainText);
    details->setWordWrap(true);
    details->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont plain = details->font();
    plain.setBold(false);  // facts, not a heading
    details->setFont(plain);
    m_controls[MainId::RestoreDetails] = details;
    auto* showContacts = new QPushButton(resources::LoadText(resources::kTextShowContacts), this);
    showContacts->setFlat(true);
    // A link under the list rather than a capsule: the skin's capsules are
    // too narrow for its text.
    showContacts->setStyleSheet(
        QStringLiteral("QPushButton { border: none; text-align: left; color: #0b4f9c; "
                       "text-decoration: underline; }"
                       "QPushButton:disabled { color: #8c8c8c; text-decoration: none; }"
                       "QPushButton:focus { color: #062e5c; }"));
    showContacts->setCursor(Qt::PointingHandCursor);
    showContacts->setAutoDefault(false);
    m_controls[MainId::ShowContacts] = showContacts;
    // These two are not in the template, so they get here the decimal name that the loop above
    // gives the others. They start hidden, as they belong to the restore page.
    for (const int id : {MainId::RestoreDetails, MainId::ShowContacts}) {
        m_controls[id]->setObjectName(QString::number(id));
        m_controls[id]->hide();
    }
    m_pVersion = Label(MainId::Version);
    // Controls with the dialog's standard OK and Cancel ids are left out of keyboard focus, so Tab
    // does not stop on them.
    for (const int id : {base::IDOK, base::IDCANCEL}) {
        if (QWidget* unused = Control(id)) unused->setFocusPolicy(Qt::NoFocus);
    }
    // Links each control to the last one that was found, so an absent id leaves no gap: with A, a
    // missing B and C, the call made is setTabOrder(A, C).
    QWidget* before = nullptr;
    for (const int id : kFocusOrder) {
        QWidget* control = Control(id);
        if (control == nullptr) continue;
        if (before != nullptr) setTabOrder(before, control);
        before = control;
    }
}

void CMainDialog::ConnectControls() {
    // Page numbers double as indexes into kPageButtons, so the two must stay in the same order.
    // The number is captured by value, which gives each button its own page.
    for (int page = PageBackup; page <= PageNetwork; ++page) {
        if (skin::CSkinButton* button = Button(kPageButtons.at(static_cast<std::size_t>(page))))
            connect(button, &QAbstractButton::clicked, this, [this, page] { SwitchPage(page); });
    }
    // A backup just written is passed directly to the restore page, without going through the
    // window.
    connect(m_pBackupPage.get(), &BackupPage::BackupWritten, m_pRestorePage.get(),
            &RestorePage::AddBackup);
    // The list and the tree get their focus mark drawn round them on the skin.
    m_focusWatch =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget* before, QWidget* now) {
            // The control losing the focus is handled to wipe its mark, the one gaining it to draw
            // the mark. The mark lies outside the control, on the window, so the control's own
            // repaint would not cover it. Either may be null when the focus comes from or goes to
            // another program.
            for (QWidget* control : {before, now}) {
                if (control != nullptr && IsFramedOnFocus(control)) update(FocusFrameOf(*control));
            }
        });
}

QWidget* CMainDialog::Control(int id) const {
    const auto found = m_controls.find(id);
    return found != m_controls.end() ? found->second : nullptr;
}

// Null for an id that is not there and for a control of another type alike, since qobject_cast
// passes null through. The same goes for the three lookups below.
skin::CSkinButton* CMainDialog::Button(int id) const {
    return qobject_cast<skin::CSkinButton*>(Control(id));
}
QLabel* CMainDialog::Label(int id) const { return qobject_cast<QLabel*>(Control(id)); }
QCheckBox* CMainDialog::CheckBox(int id) const { return qobject_cast<QCheckBox*>(Control(id)); }
QLineEdit* CMainDialog::Edit(int id) const { return qobject_cast<QLineEdit*>(Control(id)); }

int CMainDialog::DoModal() { return exec(); }

bool CMainDialog::OnInitDialog() {
    skin::CBDialog::OnInitDialog();
    m_bShown = true;
    setWindowIcon(m_hIcon);
    // The folder has to be ready before the pages start, as both are given it.
    m_strAppFolder = PrepareDataFolder();
    m_pRestorePage->Start(m_strAppFolder);
    m_pBackupPage->Start(m_strAppFolder);
    setWindowTitle(resources::LoadText(resources::kTextWindowCaption));
    LayoutControls();
    // SwitchPage returns early for the page already in front, so the first page's Opened call has
    // to be made here.
    if (m_nPage == PageBackup) m_pBackupPage->Opened();
    // Offered last, when the restore page has been started and laid out, because the offer may
    // bring that page to the front.
    if (!m_strStartFile.isEmpty()) OfferBackupFile(m_strStartFile);
    return true;
}

void CMainDialog::OnStartRequest(const StartRequest& request) {
    // While a message box or a job's progress is up, that stays in front
    // and the page stays; the list takes the file all the same.
    QWidget* modal = QApplication::activeModalWidget();
    // The window that comes forward is the one that can take input: the modal one if there is one,
    // otherwise this. The page switches just in the second case.
    QWidget* front = modal != nullptr ? modal->window() : this;
    if (!request.file.isEmpty()) OfferBackupFile(request.file, front == this);
    // Clearing the minimized bit alone keeps the other state bits, so a window that was maximized
    // before comes back maximized.
    if (front->isMinimized()) front->setWindowState(front->windowState() & ~Qt::WindowMinimized);
    front->show();
    front->raise();
    front->activateWindow();
    // Where the desktop keeps the focus where it was, the window asks for
    // attention instead.
    QApplication::alert(front);
}

// The order is fixed by the measuring: fonts first, as SetPageTexts breaks the automatic backup
// text by its font; then the texts; then PlaceControls, which sizes controls by both. The pages
// adjust their own parts on top of that.
void CMainDialog::LayoutControls() {
    LookOfButtons();
    ApplyFonts();
    SetPageTexts();
    PlaceControls();
    m_pBackupPage->Layout();
    m_pRestorePage->Layout();
    m_pNetworkPage->Layout();
}

void CMainDialog::LookOfButtons() {
    // Page buttons.
    const std::array pagePictures{kBackupPagePictures, kRestorePagePictures, kNetworkPagePictures};
    const std::array pageTexts{resources::kTextBackupPageButton, resources::kTextRestorePageButton,
                               resources::kTextNetworkPageButton};
    // The picture and text tables follow the page order as well. The backup page's button alone
    // starts pressed in, matching the texts that ApplyFonts leaves visible.
    for (int page = PageBackup; page <= PageNetwork; ++page) {
        const auto index = static_cast<std::size_t>(page);
        if (skin::CSkinButton* button = Button(kPageButtons.at(index))) {
            button->SetDrawStyle(skin::kPageButtonStyle);
            SetButtonPictures(*button, pagePictures.at(index));
            button->setText(resources::LoadText(pageTexts.at(index)));
            button->SetLatched(page == PageBackup);
        }
    }

    if (m_pVersion != nullptr) {
        m_pVersion->setText(resources::LoadText(resources::kTextVersionLabel) +
                            QLatin1String(kVersionSuffix));
    }

    // The three action buttons share one place; only the page's own shows.
    const std::array actions{std::pair{MainId::Backup, resources::kTextBackupButton},
                             std::pair{MainId::Restore, resources::kTextRestoreButton},
                             std::pair{MainId::Set, resources::kTextSetButton}};
    for (const auto& [id, textId] : actions) {
        if (skin::CSkinButton* button = Button(id)) {
            SetActionLook(*button, textId);
        }
    }
    // Disabled as well as hidden: ShowPage changes visibility and leaves the enabled state alone,
    // so bringing up their page does not by itself make these buttons usable.
    for (skin::CSkinButton* button : {Button(MainId::Restore), Button(MainId::Set)}) {
        if (button != nullptr) {
            button->hide();
            button->setEnabled(false);
        }
    }
}

void CMainDialog::ApplyFonts() {
    // Each font is made on the first call and kept for later ones until OnDestroy drops it.
    if (!m_fontTitle) m_fontTitle = skin::MakeSkinFont(kTitleFontHeight, true);
    if (!m_fontText) m_fontText = skin::MakeSkinFont(kTextFontHeight, true);
    if (!m_fontVersion) m_fontVersion = skin::MakeSkinFont(kVersionFontHeight, true);

    // The texts of the restore and network pages start hidden; from the first page switch on,
    // ShowPage decides what is seen.
    for (const int id : {MainId::RestoreTitle, MainId::RestoreDescription, MainId::RestoreNotice,
                         MainId::RestoreCaption, MainId::NetworkTitle, MainId::NetworkDescription,
                         MainId::OperatorCaption}) {
        if (QWidget* control = Control(id)) {
            control->hide();
        }
    }

    for (const int id : {MainId::BackupTitle, MainId::RestoreTitle, MainId::NetworkTitle}) {
        if (QWidget* control = Control(id)) control->setFont(*m_fontTitle);
    }
    if (m_pVersion != nullptr) m_pVersion->setFont(*m_fontVersion);
    for (const int id :
         {MainId::BackupDescription, MainId::DeviceCheck, MainId::SimCheck, MainId::AutoBackupCheck,
          MainId::BackupCaption, MainId::NameLabel, MainId::LocationLabel,
          MainId::RestoreDescription, MainId::RestoreNotice, MainId::RestoreCaption,
          MainId::NetworkDescription, MainId::OperatorCaption}) {
        if (QWidget* control = Control(id)) control->setFont(*m_fontText);
    }
    ApplyControlColours();
    // The row labels sit level with the text of the edits beside them.
    for (const int id : {MainId::NameLabel, MainId::LocationLabel}) {
        if (QLabel* label = Label(id)) label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // Each edit, the list and the tree are named by the label that shows
    // what they hold.
    for (const auto& [labelId, controlId] : kControlLabels) {
        // The buddy link also makes a letter marked with an ampersand in the label a shortcut that
        // moves the focus to the control.
        if (QLabel* label = Label(labelId)) label->setBuddy(Control(controlId));
    }
}

void CMainDialog::SetPageTexts() {
    // A page's title repeats the text of the button that opens it, so one text entry serves both.
    if (QLabel* title = Label(MainId::BackupTitle))
        title->setText(resources::LoadText(resources::kTextBackupPageButton));
    if (QLabel* title = Label(MainId::RestoreTitle))
        title->setText(resources::LoadText(resources::kTextRestorePageButton));
    if (QLabel* title = Label(MainId::NetworkTitle))
        title->setText(resources::LoadText(resources::kTextNetworkPageButton));

    // The page texts first, so that the layout can measure them.
    const std::array pageTextIds{
        std::pair{MainId::BackupDescription, resources::kTextBackupDescription},
        std::pair{MainId::DeviceCheck, resources::kTextDeviceCheck},
        std::pair{MainId::SimCheck, resources::kTextSimCheck},
        std::pair{MainId::AutoBackupCheck, resources::kTextAutoBackupCheck},
        std::pair{MainId::BackupCaption, resources::kTextBackupCaption},
        std::pair{MainId::NameLabel, resources::kTextNameLabel},
        std::pair{MainId::LocationLabel, resources::kTextLocationLabel},
        std::pair{MainId::RestoreDescription, resources::kTextRestoreDescription},
        std::pair{MainId::RestoreNotice, resources::kTextRestoreNotice},
        std::pair{MainId::RestoreCaption, resources::kTextRestoreCaption},
        std::pair{MainId::NetworkDescription, resources::kTextNetworkDescription},
        std::pair{MainId::OperatorCaption, resources::kTextOperatorCaption}};
    // The table mixes labels and check boxes, which have no common setText, hence the two casts. A
    // control of another type listed here would keep its text.
    for (const auto& [id, textId] : pageTextIds) {
        if (QWidget* control = Control(id)) {
            if (auto* label = qobject_cast<QLabel*>(control))
                label->setText(resources::LoadText(textId));
            if (auto* check = qobject_cast<QCheckBox*>(control))
                check->setText(resources::LoadText(textId));
        }
    }
    // The list and the tree take their names from their captions.
    for (const auto& [labelId, controlId] : kControlLabels) {
        QLabel* label = Label(labelId);
        QWidget* control = Control(controlId);
        // Line edits are passed over, as the label's buddy link from ApplyFonts serves them.
        if (label != nullptr && control != nullptr && qobject_cast<QLineEdit*>(control) == nullptr)
            control->setAccessibleName(label->text());
    }
    // Has to follow the loop above, which puts the unbroken text into the check box and would undo
    // the line breaks.
    BreakAutoBackupText();
}

void CMainDialog::PlaceControls() {
    // Measured in the texts and fonts they now have.
    const auto wrapped = [this](int id) {
        // For texts that may run over several lines: the size they take when wrapped at
        // kPageTextWrap. The labels beside the edits are measured unwrapped instead.
        return MeasureText(Control(id), std::nullopt, kPageTextWrap);
    };
    const auto oneLine = [this](int id) { return MeasureText(Control(id)); };
    MainLayoutInput input;
    input.backupDescription = wrapped(MainId::BackupDescription);
    input.deviceCheck = wrapped(MainId::DeviceCheck);
    input.simCheck = wrapped(MainId::SimCheck);
    // Measured apart from the rest, because BreakAutoBackupText has already put its line breaks in
    // and the text must not be wrapped a second time. The height gets 4 pixels more: text 38 high
    // asks for 42.
    if (QCheckBox* check = CheckBox(MainId::AutoBackupCheck)) {
        const QSize text = check->fontMetrics().size(Qt::TextShowMnemonic, check->text());
        input.autoBackupCheck = {text.width(), text.height() + 4};
    }
    input.backupCaption = wrapped(MainId::BackupCaption);
    input.nameLabel = oneLine(MainId::NameLabel);
    input.locationLabel = oneLine(MainId::LocationLabel);
    input.restoreDescription = wrapped(MainId::RestoreDescription);
    input.restoreNotice = wrapped(MainId::RestoreNotice);
    input.restoreCaption = wrapped(MainId::RestoreCaption);
    input.networkDescription = wrapped(MainId::NetworkDescription);
    input.operatorCaption = wrapped(MainId::OperatorCaption);
    // The layout works from the measured sizes alone and gives a rectangle for each id; Place
    // ignores ids that have no control.
    const MainLayout layout = ComputeMainLayout(input);
    for (const auto& [id, rect] : layout) {
        Place(Control(id), rect);
    }
}

void CMainDialog::BreakAutoBackupText() {
    // A check box draws its text on one line; this one is longer than the
    // room left of the action button in most languages, so it is broken
    // where the words allow. Its name for assistive technologies stays whole.
    QCheckBox* check = CheckBox(MainId::AutoBackupCheck);
    if (check == nullptr) return;
    // Loaded afresh rather than read from the check box, whose text may already be broken, so a
    // repeated call starts from the whole sentence again.
    const QString whole = resources::LoadText(resources::kTextAutoBackupCheck);
    check->setAccessibleName(whole);
    QStyleOptionButton option;
    option.initFrom(check);
    // The room that the box itself and the gap beside it take from the text. With a box of 13 and
    // a gap of 6 this is 19, and the text gets kAutoBackupCheckWidth less 23, the last 4 being a
    // margin.
    const int indicator =
        check->style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, check) +
        check->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, check);
    check->setText(BreakIntoLines(whole, check->font(), kAutoBackupCheckWidth - indicator - 4));
}

void CMainDialog::ApplyControlColours() {
    // Goes by type, not by a list of ids, so a label added to m_controls in code, such as
    // RestoreDetails, is covered as well and turns out black. Buttons, edits, the list and the
    // tree keep their colours.
    for (const auto& [id, control] : m_controls) {
        if (qobject_cast<QLabel*>(control) == nullptr &&
            qobject_cast<QCheckBox*>(control) == nullptr) {
            continue;
        }
        // Texts lie directly on the skin.
        control->setAutoFillBackground(false);
        if (id == MainId::BackupTitle || id == MainId::RestoreTitle || id == MainId::NetworkTitle) {
            SetTextColour(control, kTitleColour);
        } else if (id == MainId::Version) {
            SetTextColour(control, kVersionColour);
        } else {
            SetTextColour(control, Qt::black);
        }
    }
    // Set for all colour groups at once, so the field looks the same whether or not it is enabled
    // or its window is active.
    if (QLineEdit* location = Edit(MainId::LocationEdit)) {
        QPalette palette = location->palette();
        palette.setColor(QPalette::Base, kReadOnlyEditBackground);
        palette.setColor(QPalette::Text, Qt::black);
        location->setPalette(palette);
    }
}

void CMainDialog::SwitchPage(int page) {
    // Pressing the button of the page in front does nothing: no repaint, and no second Opened
    // call.
    if (page == m_nPage) {
        return;
    }
    // Must be set before ShowPage, which reads it to decide what to latch and show.
    m_nPage = page;
    ShowPage();
    if (page == PageBackup) m_pBackupPage->Opened();
    update(kPageArea.x, kPageArea.y, kPageArea.width, kPageArea.height);
}

void CMainDialog::ShowPage() {
    for (int page = PageBackup; page <= PageNetwork; ++page) {
        if (skin::CSkinButton* button = Button(kPageButtons.at(static_cast<std::size_t>(page)))) {
            button->SetLatched(m_nPage == page);
        }
    }
    // Showing and hiding never touches a control's enabled state.
    for (int page = PageBackup; page <= PageNetwork; ++page) {
        // Each page's controls are visited, not just those of the old and new page. An id listed
        // for two pages would end up as the later page leaves it, so an id should belong to one
        // page.
        for (const int id : PageControls(page)) {
            if (QWidget* control = Control(id)) {
                control->setVisible(page == m_nPage);
            }
        }
    }
}

bool CMainDialog::IsFramedOnFocus(const QWidget* control) const {
    // The null test comes first for a reason: if the template lacked the list or the tree, Control
    // would return null and a null argument would match it.
    return control != nullptr &&
           (control == Control(MainId::RestoreList) || control == Control(MainId::OperatorTree));
}

// In the window's coordinates, as the controls are its direct children. With a gap of 3, a control
// at 10, 20 of 100 by 50 gives a frame at 7, 17 of 106 by 56.
QRect CMainDialog::FocusFrameOf(const QWidget& control) {
    return control.geometry().adjusted(-kFocusFrameGap, -kFocusFrameGap, kFocusFrameGap,
                                       kFocusFrameGap);
}

void CMainDialog::paintEvent(QPaintEvent* event) {
    if (isMinimized()) {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        const QSize iconSize(32, 32);
        // Centres the icon and rounds an odd remainder up: at a width of 161 the left edge is (161
        // - 32 + 1) / 2 = 65.
        const QPoint at((width() - iconSize.width() + 1) / 2,
                        (height() - iconSize.height() + 1) / 2);
        m_hIcon.paint(&painter, QRect(at, iconSize));
        return;
    }
    skin::CBDialog::paintEvent(event);
    // May be null, which IsFramedOnFocus turns away before isVisible is called. A hidden control
    // can still be the window's focus widget, hence the second test. The mark is painted after the
    // base class so that it lies on top of the skin.
    QWidget* focused = focusWidget();
    if (IsFramedOnFocus(focused) && focused->isVisible()) {
        QPainter painter(this);
        skin::DrawFocusMark(painter, FocusFrameOf(*focused));
    }
}

void CMainDialog::done(int result) {
    // The base class ends the dialog first; the handheld is contacted after that.
    skin::CBDialog::done(result);
    OnDestroy();
}

// Reached from done and from the destructor of a window that was shown; the flag lets just the
// first call through, so the agent is not deleted twice.
void CMainDialog::OnDestroy() {
    if (m_bDestroyed) {
        return;
    }
    m_bDestroyed = true;
    // Without connecting first: with no handheld this simply fails.
    m_handheld.DeleteAgent();
    m_fontTitle.reset();
    m_fontText.reset();
    m_fontVersion.reset();
}

// Blocks until the box is answered and returns its result, which is base::IDOK when the user
// agreed.
int CMainDialog::ShowMessage(resources::TextId captionId, bool warning, const QString& line1,
                             const QString& line2, const QString& line3, resources::TextId okTextId,
                             bool showCancel) {
    CSkinMessageBox box(this);
    box.SetMessage(resources::LoadText(captionId), warning, line1, line2, line3,
                   resources::LoadText(okTextId), showCancel);
    return box.DoModal();
}

bool CMainDialog::AskSafely(resources::TextId caption, const QString& line1, const QString& line2,
                            resources::TextId yesText, resources::TextId noText) {
    CSkinMessageBox box(this);
    box.SetMessage(resources::LoadText(caption), true, line1, line2, {},
                   resources::LoadText(yesText), true);
    // The cancel button carries the "no" text and is the default, so Enter declines. Any result
    // other than IDOK counts as no.
    box.SetCancelAsDefault(resources::LoadText(noText));
    return box.DoModal() == base::IDOK;
}

void CMainDialog::ShowNoDeviceBox() {
    // Every session of the handheld taken by another program: it is there,
    // and busy, as a job refused for another one running is told.
    if (m_handheld.HandheldBusy()) {
        // Told through the outcome texts, with nothing said about who holds the handheld. The
        // wording is that of a backup, whatever job was wanted.
        const kelvo::link::JobOutcome busy = kelvo::link::JobOutcome::BusyWith({});
        ShowMessage(kelvo::outcome::OutcomeCaption(busy, kelvo::base::JobKind::Backup), true,
                    kelvo::outcome::OutcomeSentence(busy, kelvo::base::JobKind::Backup), {}, {},
                    resources::kTextOk, false);
        return;
    }
    ShowMessage(resources::kTextNoDeviceCaption, true,
                resources::LoadText(resources::kTextNoDeviceLine), {}, {}, resources::kTextOk,
                false);
}

// With allowCancel false this is a plain notice: the result is false even after OK, so it must not
// be read as consent or refusal then.
bool CMainDialog::AskSimWarning(bool allowCancel) {
    const int answer = ShowMessage(resources::kTextSimWarningCaption, true,
                                   resources::LoadText(resources::kTextSimWarningLine), {}, {},
                                   resources::kTextOk, allowCancel);
    return allowCancel && answer == base::IDOK;
}

// Blocks until the progress dialog closes and returns its result. jobOutcome may be null when the
// caller has no use for the details.
int CMainDialog::RunProgress(resources::TextId titleId, kelvo::link::JobMode mode,
                             const QString& displayName, const QString& path, bool device, bool sim,
                             kelvo::link::JobOutcome* jobOutcome) {
    CProgressDialog progress(this);
    progress.Setup(resources::LoadText(titleId), mode, displayName, path, device, sim);
    progress.SetJob(m_handheld.ProgressJob(mode));
    const int result = progress.DoModal();
    // Has to be read while the dialog still exists. If it has no job to ask, a default outcome is
    // stored, so the caller does not go on with an old one.
    if (jobOutcome != nullptr) {
        const auto job = progress.Progress();
        *jobOutcome = job ? job->Outcome() : kelvo::link::JobOutcome{};
    }
    return result;
}

// True just for IDOK; in any other case the user has been told what there is to tell by the time
// this returns. Modes other than Restore are reported in the words of a backup, and no safety copy
// is mentioned.
bool CMainDialog::RunJob(resources::TextId titleId, kelvo::link::JobMode mode,
                         const QString& displayName, const QString& path, bool device, bool sim) {
    kelvo::link::JobOutcome outcome;
    const int result = RunProgress(titleId, mode, displayName, path, device, sim, &outcome);
    if (result == base::IDOK) {
        return true;
    }
    ShowJobFailure(outcome,
                   mode == kelvo::link::JobMode::Restore ? kelvo::base::JobKind::Restore
                                                         : kelvo::base::JobKind::Backup,
                   {});
    return false;
}

// Ends in one of three ways: the no-device box, silence after a cancelled job, or a message with
// the outcome's own text. If the link is lost in a restore after the agent started, mayStillRun is
// true and the message follows; the same loss in a backup gives the no-device box. An empty
// safetyCopy leaves out the line about undoing.
void CMainDialog::ShowJobFailure(const kelvo::link::JobOutcome& outcome, kelvo::base::JobKind job,
                                 const QString& safetyCopy) {
    using kelvo::link::JobFailure;
    // A restore or network job the handheld may still be carrying out is
    // told as such; any other job the link failed, or whose handheld has
    // gone, ends with the plain no-device box.
    const bool mayStillRun = outcome.failure == JobFailure::LinkLost && outcome.agentStarted &&
                             job != kelvo::base::JobKind::Backup;
    // A busy handheld, or one perhaps still at work, is not contacted again. For the rest Connect
    // finds out whether it is there, so a job cancelled with the handheld in reach ends silently,
    // while one cancelled after it has gone gets the no-device box.
    if (outcome.failure != JobFailure::Busy && !mayStillRun) {
        const bool gone = !m_handheld.Connect();
        if (gone || outcome.failure == JobFailure::NoDevice ||
            outcome.failure == JobFailure::LinkLost) {
            ShowNoDeviceBox();
            return;
        }
        if (!outcome.failed()) return;  // cancelled: nothing to tell
    }
    // Where the contacts the handheld held before are.
    const QString undo = safetyCopy.isEmpty() ? QString()
                                              : resources::LoadText(resources::kTextSafetyCopyUndo)
                                                    .replace(QLatin1String("%s"), safetyCopy);
    ShowMessage(kelvo::outcome::OutcomeCaption(outcome, job), true,
                kelvo::outcome::OutcomeSentence(outcome, job), undo, {}, resources::kTextOk, false);
}

void CMainDialog::changeEvent(QEvent* event) {
    // The activation event comes both on gaining and on losing the front, so isActiveWindow picks
    // out the first. m_bShown keeps the restore page out of it until OnInitDialog has begun.
    skin::CBDialog::changeEvent(event);
    // Back from another program: what `kelvo` catalogued meanwhile is listed.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_bShown)
        m_pRestorePage->TakeCatalogueChanges();
}

void CMainDialog::dragEnterEvent(QDragEnterEvent* event) {
    // One suitable file among those dragged is enough to accept the drag; the unsuitable ones are
    // left out at the drop.
    if (!DroppedFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void CMainDialog::dragMoveEvent(QDragMoveEvent* event) {
    if (!DroppedFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void CMainDialog::dropEvent(QDropEvent* event) {
    // The paths are copied out here because the event's data does not outlast this handler, while
    // the queued call below runs later. That call is tied to the window and is dropped if the
    // window goes first.
    const QStringList files = DroppedFiles(event->mimeData());
    if (files.isEmpty()) return;
    event->acceptProposedAction();
    SwitchPage(PageRestore);
    // The drag's source waits for the drop to end: the files are taken once
    // it has.
    QMetaObject::invokeMethod(
        this, [this, files] { m_pRestorePage->AddFiles(files); }, Qt::QueuedConnection);
}

// False when the restore page does not take the file, and the page in front then stays. With
// showPage false the file is still offered, but the page does not change.
bool CMainDialog::OfferBackupFile(const QString& path, bool showPage) {
    if (!m_pRestorePage->OfferBackupFile(path)) return false;
    if (showPage) SwitchPage(PageRestore);
    return true;
}

QSettings& CMainDialog::Profile() {
    // Written by `kelvo` too: read again when it changed on disk.
    m_profile.sync();
    // The sync above also writes out changes still held in memory. A value read earlier may be out
    // of date by the next call, so settings are better fetched through here each time than kept.
    return m_profile;
}

}  // namespace kelvo::app
