/*
 * Makes the labels, buttons and progress bars of a skinned dialog, taking caption, bitmap number
 * and hidden flag from the template entry with the control's id. The constructor looks the
 * template up once, and the makers then read it through the private lookups, which fall back to no
 * text, bitmap 0 and visible when the template or the entry is absent. The free functions place a
 * finished control or dress a button handed to them.
 */
#include "DialogControls.h"

#include <kelvo/resources/DialogTemplates.h>
#include <kelvo/resources/Texts.h>
#include <kelvo/skin/ButtonLook.h>
#include <kelvo/skin/CSkinButton.h>
#include <kelvo/skin/SkinBitmaps.h>

#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QProgressBar>
#include <algorithm>

namespace kelvo::app {

namespace {

// kActionPictures, which SetActionLook uses, holds the same four numbers. Change both together, or
// the two kinds of action button will look different.
constexpr int kActionNormal = 195;
constexpr int kActionDisabled = 196;
constexpr int kActionPressed = 197;
constexpr int kActionHover = 198;

// Shared start of Text and Picture. The dialog becomes the label's Qt parent and deletes it, so
// callers must not.
QLabel* MakeLabel(QWidget& dialog, int id) {
    auto* label = new QLabel(&dialog);
    label->setObjectName(QString::number(id));
    // Texts and pictures lie directly on the skin.
    label->setAutoFillBackground(false);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

}  // namespace

// Only a reference to the dialog is kept, so the dialog must outlive this object. The template
// pointer may be null, and the lookups check for that.
DialogControls::DialogControls(QWidget& dialog, int templateId)
    : m_dialog(dialog), m_pTemplate(resources::FindDialogTemplate(templateId)) {}

QString DialogControls::DefaultTextOf(int id) const {
    const resources::DialogControl* control =
        m_pTemplate != nullptr ? m_pTemplate->Find(id) : nullptr;
    return control != nullptr ? resources::DefaultText(*control) : QString();
}

int DialogControls::BitmapOf(int id) const {
    const resources::DialogControl* control =
        m_pTemplate != nullptr ? m_pTemplate->Find(id) : nullptr;
    return control != nullptr ? control->bitmapId : 0;
}

bool DialogControls::StartsHidden(int id) const {
    const resources::DialogControl* control =
        m_pTemplate != nullptr ? m_pTemplate->Find(id) : nullptr;
    return control != nullptr && (control->style & resources::ControlStyle::Hidden) != 0;
}

QLabel* DialogControls::Text(int id) const {
    QLabel* label = MakeLabel(m_dialog, id);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setText(DefaultTextOf(id));
    label->setVisible(!StartsHidden(id));
    return label;
}

QLabel* DialogControls::Picture(int id) const {
    QLabel* label = MakeLabel(m_dialog, id);
    const QImage image = skin::LoadSkinBitmap(BitmapOf(id));
    if (!image.isNull()) {
        label->setPixmap(QPixmap::fromImage(image));
        // Sized in device-independent pixels: an 80 x 80 image with a pixel ratio of 2 gives a 40
        // x 40 label. A null image leaves the label without a picture and at its initial size.
        label->resize(image.deviceIndependentSize().toSize());
    }
    label->setVisible(!StartsHidden(id));
    return label;
}

skin::CSkinButton* DialogControls::ActionButton(int id) const {
    auto* button = new skin::CSkinButton(&m_dialog);
    button->setObjectName(QString::number(id));
    button->SetDrawStyle(skin::kActionButtonStyle);
    button->m_nNormalId = kActionNormal;
    button->m_nHoverId = kActionHover;
    button->m_nPressedId = kActionPressed;
    button->m_nDisabledId = kActionDisabled;
    // A push button inside a QDialog is auto-default from the start, so leaving this out would let
    // Enter press it once it has the focus.
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setText(DefaultTextOf(id));
    button->setVisible(!StartsHidden(id));
    return button;
}

QProgressBar* DialogControls::ProgressBar(int id) const {
    auto* bar = new QProgressBar(&m_dialog);
    bar->setObjectName(QString::number(id));
    bar->setTextVisible(false);
    bar->setVisible(!StartsHidden(id));
    return bar;
}

void PlaceControl(QWidget* control, const PixelRect& rect) {
    control->setGeometry(rect.x, rect.y, std::max(rect.width, 0), std::max(rect.height, 0));
}

void SetButtonPictures(skin::CSkinButton& button, const ButtonPictures& pictures) {
    button.m_nNormalId = pictures.normal;
    button.m_nLatchedId = pictures.latched;
    button.m_nHoverId = pictures.hover;
    button.m_nPressedId = pictures.pressed;
    button.m_nDisabledId = pictures.disabled;
}

// Unlike ActionButton, this also sets the latched picture, to 0, so one left from an earlier look
// is cleared.
void SetActionLook(skin::CSkinButton& button, resources::TextId text) {
    button.SetDrawStyle(skin::kActionButtonStyle);
    SetButtonPictures(button, kActionPictures);
    button.setText(resources::LoadText(text));
}

}  // namespace kelvo::app
