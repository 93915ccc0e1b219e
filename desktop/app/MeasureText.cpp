/*
 * Turns a control's text into the size its layout reserves. MeasureText picks the given text or
 * the control's own, has MeasureDefaultExtent measure it, and passes the extent to WrappedSize or
 * OneLineSize. BreakIntoLines stands apart: it uses the font it is given.
 */
#include "MeasureText.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QTextLayout>
#include <QWidget>

#include "DialogTextExtent.h"

namespace kelvo::app {

namespace {

constexpr int kOneLineExtraWidth = 6;
constexpr int kOneLineExtraHeight = 4;

}  // namespace

TextSize OneLineSize(TextExtent extent) {
    return {extent.cx + kOneLineExtraWidth, extent.cy + kOneLineExtraHeight};
}

// An extent of 1000 x 16 at width 364 needs 3 rows plus the spare one, so 64; a larger result from
// heightAt replaces that estimate, plus one spare row.
TextSize WrappedSize(TextExtent extent, int width) {
    return {extent.cx, WrappedTextHeight(extent, width)};
}

QString ControlText(const QWidget* control) {
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        return label->text();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        return button->text();
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(control)) {
        return edit->text();
    }
    return {};
}

void MeasureText(const QWidget* control, TextSize& size, const std::optional<QString>& text,
                 std::optional<int> wrapWidth) {
    if (control == nullptr) {
        return;
    }
    // An empty string passed in counts as a text and is measured; only nullopt falls back to the
    // control's own.
    const TextExtent extent = MeasureDefaultExtent(text ? *text : ControlText(control));
    size = wrapWidth ? WrappedSize(extent, *wrapWidth) : OneLineSize(extent);
}

TextSize MeasureText(const QWidget* control, const std::optional<QString>& text,
                     std::optional<int> wrapWidth) {
    TextSize size;
    MeasureText(control, size, text, wrapWidth);
    return size;
}

QString BreakIntoLines(const QString& text, const QFont& font, int width) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides where this line ends, so it must be set before the line's length is
        // read or the next line is created.
        line.setLineWidth(width);
        // Trimming drops the space left at the break.
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines.join(QLatin1Char('\n'));
}

}  // namespace kelvo::app
