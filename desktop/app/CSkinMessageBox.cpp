/*
 * Builds a modal box from template controls, holds the message until the box opens and turns the
 * button pressed into a dialog result. The setters store texts and flags without touching the
 * controls. DoModal starts the modal loop, and OnInitDialog has LayoutContents copy the stored
 * values into the controls the constructor made. An installed answerer can reply in the user's
 * place through PressAnswer, which takes the same click paths as a user.
 */
#include "CSkinMessageBox.h"

#include <kelvo/base/dialog_result.h>
#include <kelvo/resources/Texts.h>
#include <kelvo/skin/CSkinButton.h>
#include <kelvo/skin/SkinFont.h>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QTimer>

#include "AccessibleNames.h"
#include "DialogControls.h"
#include "DialogTextExtent.h"
#include "MessageBoxAnswerer.h"

namespace kelvo::app {

namespace {

using kelvo::app::PixelRect;

constexpr int kIdOk = 1031;
constexpr int kIdCancel = 1032;
// The position in this array is the line number: m_lines[k] wraps kLineIds[k] and shows
// m_strLines[k].
constexpr std::array<int, 3> kLineIds{1045, 1046, 1047};
constexpr int kIdInfoPicture = 1048;
constexpr int kIdWarningPicture = 1049;
constexpr int kTextFontHeight = 14;

// A message box is an alert to assistive technologies, not a plain dialog:
// screen readers read it out when it opens.
QAccessibleInterface* AlertFactory(const QString& className, QObject* object) {
    // Qt asks a factory about each class name up the object's inheritance chain, so classes
    // derived from the box match too. Returning null leaves other widgets to the other factories.
    if (className != QLatin1String(CSkinMessageBox::staticMetaObject.className())) return nullptr;
    auto* widget = qobject_cast<QWidget*>(object);
    return widget != nullptr ? new QAccessibleWidget(widget, QAccessible::AlertMessage) : nullptr;
}

void InstallAlertAccessibility() {
    // A function-local static is initialised once per process, so the factory is registered by the
    // first box and later boxes skip it.
    static const bool installed = [] {
        QAccessible::installFactory(&AlertFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace

CSkinMessageBox::CSkinMessageBox(QWidget* parent) : skin::CBDialog(parent) {
    SetDialogSize(320, 240);
    SetCaptionButtonPos(292, 3);
    SetBackgroundBitmap(199);

    kelvo::app::NameCaptionButtons(*this);
    InstallAlertAccessibility();

    // Made in the order they are shown, picture, lines top to bottom, then
    // the buttons, which is the order a screen reader reads them in.
    kelvo::app::DialogControls controls(*this, kTemplateId);
    m_pInfoPicture = controls.Picture(kIdInfoPicture);
    m_pWarningPicture = controls.Picture(kIdWarningPicture);
    m_pInfoPicture->setAccessibleName(resources::LoadText(resources::kTextInformationPicture));
    m_pWarningPicture->setAccessibleName(resources::LoadText(resources::kTextWarningPicture));
    m_lines[0] = controls.Text(kLineIds[0]);
    m_lines[1] = controls.Text(kLineIds[1]);
    m_lines[2] = controls.Text(kLineIds[2]);
    m_pOkButton = controls.ActionButton(kIdOk);
    m_pCancelButton = controls.ActionButton(kIdCancel);

    // done() ends the modal loop, and its argument becomes the value exec() hands back through
    // DoModal.
    connect(m_pOkButton, &QPushButton::clicked, this, [this] { done(base::IDOK); });
    connect(m_pCancelButton, &QPushButton::clicked, this, [this] { done(base::IDCANCEL); });
}

CSkinMessageBox::~CSkinMessageBox() = default;

// Leaves the Cancel text and the default choice alone, so this and SetCancelAsDefault may be
// called in either order.
void CSkinMessageBox::SetMessage(const QString& caption, bool warning, const QString& line1,
                                 const QString& line2, const QString& line3, const QString& okText,
                                 bool showCancel) {
    SetCaption(caption);
    m_bWarning = warning;
    m_strLines = {line1, line2, line3};
    m_strOkText = okText;
    m_bShowCancel = showCancel;
}

void CSkinMessageBox::SetCancelAsDefault(const QString& cancelText) {
    m_strCancelText = cancelText;
    m_bCancelDefault = true;
}

int CSkinMessageBox::DoModal() {
    // The zero timer is queued before exec() blocks, so it fires from within the loop. The lambda
    // holds its own copy of the answerer, and `this` as context drops the call if the box is
    // destroyed first.
    if (const kelvo::app::MessageBoxAnswerer& answerer = kelvo::app::CurrentMessageBoxAnswerer()) {
        // Runs inside the modal loop below, once the box is laid out and shown.
        // An answerer that ended the box itself (with keys) needs no press.
        QTimer::singleShot(0, this, [this, answerer] {
            const int answer = answerer(*this);
            if (isVisible()) PressAnswer(answer);
        });
    }
    return exec();
}

// Any value but IDOK counts as a refusal. The buttons are clicked, not bypassed, so the handlers
// connected in the constructor set the result.
void CSkinMessageBox::PressAnswer(int answer) {
    if (answer == base::IDOK) {
        m_pOkButton->click();
    } else if (m_bShowCancel) {
        m_pCancelButton->click();
    } else {
        reject();  // the close button's way
    }
}

bool CSkinMessageBox::OnInitDialog() {
    skin::CBDialog::OnInitDialog();
    setWindowTitle(Caption());
    LayoutContents();
    // The default answer has the focus when the box opens, so the keyboard
    // answers it at once.
    skin::CSkinButton* answer = m_bCancelDefault && m_bShowCancel ? m_pCancelButton : m_pOkButton;
    // Cancel is picked only when it is both the default and shown. Without a visible Cancel the
    // focus falls back to OK, so it never goes to a hidden button.
    answer->setFocus(Qt::ActiveWindowFocusReason);
    return true;
}

void CSkinMessageBox::LayoutContents() {
    if (!m_bFontCreated) {
        m_fontText = skin::MakeSkinFont(kTextFontHeight, true);
        m_bFontCreated = true;
    }
    // Collects what decides the layout first; nothing is placed until all three lines have been
    // measured.
    kelvo::app::MessageBoxLayoutInput input;
    input.warning = m_bWarning;
    input.showCancel = m_bShowCancel;
    for (std::size_t k = 0; k < 3; ++k) {
        m_lines[k]->setFont(m_fontText);
        m_lines[k]->setText(m_strLines[k]);
        if (!m_strLines[k].isEmpty()) {
            // An empty line is not measured, and its entry in the input stays at its default
            // value.
            input.lines[k] = kelvo::app::MeasureDefaultExtent(m_strLines[k]);
        }
    }
    m_layout = kelvo::app::LayoutMessageBox(input);

    kelvo::app::PlaceControl(m_pInfoPicture, m_layout.infoPicture);
    m_pInfoPicture->setVisible(m_layout.showInfoPicture);
    kelvo::app::PlaceControl(m_pWarningPicture, m_layout.warningPicture);
    m_pWarningPicture->setVisible(m_layout.showWarningPicture);

    for (std::size_t k = 0; k < 3; ++k) {
        // A line that is not shown keeps its former geometry and is just hidden.
        if (m_layout.lineShown[k]) {
            kelvo::app::PlaceControl(m_lines[k], m_layout.lineRects[k]);
        }
        m_lines[k]->setVisible(m_layout.lineShown[k]);
    }

    m_pOkButton->setText(m_strOkText);
    // Without SetCancelAsDefault, or with an empty text given to it, the button reads the stock
    // Cancel text.
    m_pCancelButton->setText(m_strCancelText.isEmpty() ? resources::LoadText(resources::kTextCancel)
                                                       : m_strCancelText);
    kelvo::app::PlaceControl(m_pOkButton, m_layout.okButton);
    kelvo::app::PlaceControl(m_pCancelButton, m_layout.cancelButton);
    // OK is shown whatever the flags say, so the box can be answered by a button even when Cancel
    // is hidden.
    m_pOkButton->setVisible(true);
    m_pCancelButton->setVisible(m_layout.showCancel);
}

}  // namespace kelvo::app
