/*
 * Loads the close and minimise texts from the string table and hands them to the dialog, close
 * first.
 */
#include "AccessibleNames.h"

#include <kelvo/resources/Texts.h>
#include <kelvo/skin/CBDialog.h>

namespace kelvo::app {

void NameCaptionButtons(skin::CBDialog& dialog) {
    dialog.SetCaptionButtonNames(resources::LoadText(resources::kTextCloseButton),
                                 resources::LoadText(resources::kTextMinimiseButton));
}

}  // namespace kelvo::app
