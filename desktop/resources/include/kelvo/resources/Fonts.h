#pragma once

// The font faces of the skin. "Arial" and the window system's default face
// are both served by "Liberation Sans" (metric-compatible with Arial), so
// that every text measurement gives the same result on every machine.

#include <QFont>

namespace kelvo::resources {

inline constexpr const char* kStandInFace = "Liberation Sans";

// Maps "Arial" to the stand-in face and makes it the application font.
// Call once, after the QGuiApplication exists.
void InstallStandInFonts();

// A font of the skin: pixel height and weight (700 = bold), stand-in face.
QFont SkinFont(int pixelHeight, int weight = 700);

}  // namespace kelvo::resources
