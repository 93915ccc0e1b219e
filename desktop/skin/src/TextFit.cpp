#include <kelvo/skin/TextFit.h>

namespace kelvo::skin {

QString FitWithEllipsis(const QString& text, int maxWidth, const TextWidth& width) {
    if (width(text) <= maxWidth) return text;
    const QString dots = QString::fromLatin1(kEllipsis);
    // Longest beginning that fits together with the dots: widths grow with
    // length, so a binary search over the cut position finds it.
    qsizetype low = 0;
    qsizetype high = text.size();
    while (low < high) {
        const qsizetype mid = (low + high + 1) / 2;
        if (width(text.left(mid) + dots) <= maxWidth)
            low = mid;
        else
            high = mid - 1;
    }
    qsizetype cut = low;
    if (cut > 0 && text.at(cut - 1).isHighSurrogate()) --cut;
    if (cut > 0) return text.left(cut) + dots;
    // Not even one character fits: as many dots as fit.
    QString fitting = dots;
    while (!fitting.isEmpty() && width(fitting) > maxWidth) fitting.chop(1);
    return fitting;
}

}  // namespace kelvo::skin
