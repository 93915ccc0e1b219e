#pragma once
// What assistive technologies are told about the parts of the windows that
// show no text of their own: the caption buttons and the message box
// pictures. The texts are string-table entries like every other text.

namespace kelvo::skin {
class CBDialog;
}

namespace kelvo::app {

// Gives the window's caption buttons their names.
void NameCaptionButtons(skin::CBDialog& dialog);

}  // namespace kelvo::app
