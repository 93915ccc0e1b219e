#pragma once
// The texts a session looks for in what the program showed, by their names
// in TextIds.h. They are always read with LoadText, so a session passes in
// every language.

#include <MessageBoxAnswerer.h>
#include <kelvo/resources/Texts.h>

#include <QString>
#include <vector>

namespace kelvo::sessions {

inline QString Text(resources::TextId id) { return resources::LoadText(id); }

// The captions of the boxes, in order, to compare with a list of Text(id).
inline QStringList Captions(const std::vector<app::ShownMessageBox>& boxes) {
    QStringList captions;
    for (const app::ShownMessageBox& box : boxes) captions.append(box.caption);
    return captions;
}

}  // namespace kelvo::sessions
