/*
 * Looks up the close and minimise texts and hands them to a dialog as its caption button names.
 */
#include "AccessibleNames.h"

#include <kelvo/resources/Texts.h>
#include <kelvo/skin/CBDialog.h>

namespace kelvo::app {

void NameCaptionButtons(skin::CBDialog& dialog) {
    dialog.SetCaptionButtonNames(resources::LoadText(kTextCloseButton),
                                 resources::LoadText(kTextMinimiseButton));
}

}  // namespace kelvo::app
