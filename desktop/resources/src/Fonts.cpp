/*
 * Puts one face, kStandInFace, behind requests for Arial and behind the application's default font
 * at 12 pixels, and builds antialiased fonts of that face in other sizes and weights.
 */
#include <kelvo/resources/Fonts.h>

#include <QGuiApplication>

namespace kelvo::resources {

void InstallStandInFonts() {
    QFont::insertSubstitution(QStringLiteral("Arial"), QString::fromLatin1(kStandInFace));
    QFont font(QString::fromLatin1(kStandInFace));
    font.setPixelSize(12);
    QGuiApplication::setFont(font);
}

QFont SkinFont(int pixelHeight, int weight) {
    QFont font(QString::fromLatin1(kStandInFace));
    font.setPixelSize(pixelHeight);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

}  // namespace kelvo::resources
