#pragma once
// The string ids of the texts a session looks for in what the program
// showed. The texts themselves are always read with LoadText, so a session
// passes in every language.

#include <MessageBoxAnswerer.h>
#include <kelvo/resources/Texts.h>

#include <QString>
#include <vector>

namespace kelvo::sessions {

enum ProgramText : int {
    kTextNoDeviceCaption = 536,
    kTextBackupCompleteCaption = 554,
    kTextOverwriteCaption = 559,
    kTextSimWarningCaption = 562,
    kTextRestoreConfirmCaption = 581,
    kTextInvalidFileCaption = 591,
    kTextInvalidFileLine = 592,
    kTextRestoreCompleteCaption = 585,
    kTextOddCountMany = 588,  // holds %d
    kTextOddCountOne = 589,
    kTextSetCompleteCaption = 611,
    kTextSetCompleteLine = 612,
};

inline QString Text(int id) { return resources::LoadText(id); }

// The captions of the boxes, in order, to compare with a list of Text(id).
inline QStringList Captions(const std::vector<app::ShownMessageBox>& boxes) {
    QStringList captions;
    for (const app::ShownMessageBox& box : boxes) captions.append(box.caption);
    return captions;
}

}  // namespace kelvo::sessions
