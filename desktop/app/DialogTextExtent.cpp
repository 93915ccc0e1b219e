/*
 * Measures a text with Qt font metrics, giving its one-line extent and a function for its height
 * at a given width.
 */
#include "DialogTextExtent.h"

#include <kelvo/skin/SkinFont.h>

#include <QFontMetrics>

namespace kelvo::app {

QFont DefaultMeasureFont() { return skin::MakeSkinFont(kDefaultFontCellHeight, true); }

TextExtent MeasureDefaultExtent(const QString& text) {
    const QFontMetrics metrics(DefaultMeasureFont());
    // Holds its own copy of the text, because the returned extent can outlive the argument.
    const auto heightAt = [text](int width) {
        return QFontMetrics(DefaultMeasureFont())
            .boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, text)
            .height();
    };
    return {metrics.horizontalAdvance(text), metrics.height(), heightAt};
}

}  // namespace kelvo::app
