#pragma once
// Builds the controls of a skinned dialog from its template table, by id,
// as the message box and the progress dialog use them. Every control the
// table lacks is still made, with defaults, so a window is always whole.

#include <kelvo/resources/TextIds.h>

#include <QString>

#include "MainDialogLayout.h"  // ButtonPictures
#include "MessageBoxLayout.h"  // PixelRect

namespace kelvo::skin {
class CSkinButton;
}
class QLabel;
class QProgressBar;
class QWidget;
namespace kelvo::resources {
struct DialogTemplate;
}

namespace kelvo::app {

class DialogControls {
public:
    DialogControls(QWidget& dialog, int templateId);

    // A left-aligned, wrapping text in black on the skin.
    QLabel* Text(int id) const;
    // A picture showing the template's bitmap at its own size.
    QLabel* Picture(int id) const;
    // A CSkinButton of the action style with the action-button images;
    // Enter does not press it.
    skin::CSkinButton* ActionButton(int id) const;
    QProgressBar* ProgressBar(int id) const;

private:
    QString DefaultTextOf(int id) const;
    int BitmapOf(int id) const;
    bool StartsHidden(int id) const;

    QWidget& m_dialog;
    const resources::DialogTemplate* m_pTemplate;
};

// Moves and sizes a control; heights shaved below zero become empty.
void PlaceControl(QWidget* control, const PixelRect& rect);

void SetButtonPictures(skin::CSkinButton& button, const ButtonPictures& pictures);
// A page's skinned action button of the main window: capsule, its pictures
// and caption.
void SetActionLook(skin::CSkinButton& button, resources::TextId text);

}  // namespace kelvo::app
