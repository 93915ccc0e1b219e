#include "DialogTextExtent.h"

#include <kelvo/skin/SkinFont.h>

#include <QFontMetrics>

namespace kelvo::app {

QFont DefaultMeasureFont() { return skin::MakeSkinFont(kDefaultFontCellHeight, true); }

TextExtent MeasureDefaultExtent(const QString& text) {
    const QFontMetrics metrics(DefaultMeasureFont());
    return {metrics.horizontalAdvance(text), metrics.height()};
}

}  // namespace kelvo::app
