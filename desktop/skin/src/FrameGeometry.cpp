/*
 * Works out where a frame's caption and buttons lie and what the mouse does there, from numbers
 * alone. SetCaptionButtonPos places the rectangles, FrameHitTest turns a point into a hit code,
 * and ReleaseAction turns code and point into an action. HTBORDER stands for either button, so the
 * point must be tested again to tell them apart.
 */
#include <kelvo/skin/FrameGeometry.h>

#include <cmath>

namespace kelvo::skin {

void FrameGeometry::SetCaptionButtonPos(int x, int y) {
    close = {x, y, x + kCaptionButtonSize, y + kCaptionButtonSize};
    caption = {12, 2, x - 10, 24};
    // The flag is read only here, so it must be set before the call. With x = 612 the caption ends
    // at 602, or at 579 when there is a minimise button.
    if (minimise) {
        minimiseRect = {x - kMinimiseOffset, y, x - 2, y + kCaptionButtonSize};
        caption.right = x - 33;
    }
}

int FrameHitTest(const FrameGeometry& geometry, int x, int y, bool maximised) {
    if (x < 0 || y < 0 || x >= geometry.width || y >= geometry.height) return HTNOWHERE;
    if (y < kCaptionBandHeight) {
        if (geometry.InClose(x, y) || geometry.InMinimise(x, y)) return HTBORDER;
        return HTCAPTION;
    }
    // The row at exactly kCaptionBandHeight still counts as caption, unless the window is
    // maximised.
    if (maximised || y > kCaptionBandHeight) return HTCLIENT;
    return HTCAPTION;
}

CaptionButtonLook CaptionButtonsFor(const FrameGeometry& geometry, int x, int y) {
    CaptionButtonLook look;
    look.closeHot = geometry.close.Width() > 0 && geometry.InClose(x, y);
    look.minimiseHot = geometry.InMinimise(x, y);
    return look;
}

FrameAction ReleaseAction(const FrameGeometry& geometry, int hitCode, int x, int y) {
    if (hitCode != HTBORDER) return FrameAction::None;
    if (geometry.InClose(x, y)) return FrameAction::Close;
    if (geometry.InMinimise(x, y)) return FrameAction::Minimise;
    return FrameAction::None;
}

bool CaptionHitTracker::Update(int hitCode) {
    // Moving straight from one button to the other keeps HTBORDER, so that reports no change.
    if (hitCode == m_nLastHit) return false;
    m_nLastHit = hitCode;
    return true;
}

std::vector<RowSpan> RoundedRectRows(int width, int height, int ellipseWidth, int ellipseHeight) {
    std::vector<RowSpan> rows;
    if (width <= 0 || height <= 0) return rows;
    rows.reserve(static_cast<std::size_t>(height));
    const double a = ellipseWidth / 2.0;
    const double b = ellipseHeight / 2.0;
    for (int y = 0; y < height; ++y) {
        // Distance of the row's centre into the corner ellipse, if it lies
        // in the top or bottom corner band.
        const double cy = y + 0.5;
        double dy = 0.0;
        if (cy < b)
            dy = b - cy;
        else if (cy > height - b)
            dy = cy - (height - b);
        // With an 8 by 8 ellipse, row 0 has dy 3.5 and half about 1.94, giving an inset of 2; row
        // 1 gets 1 and row 2 gets 0.
        int inset = 0;
        if (dy > 0.0 && a > 0.0 && b > 0.0) {
            const double t = dy / b;
            const double half = t >= 1.0 ? 0.0 : a * std::sqrt(1.0 - t * t);
            // First pixel whose centre lies within the ellipse.
            inset = static_cast<int>(std::ceil(a - half - 0.5));
            if (inset < 0) inset = 0;
        }
        int left = inset;
        int right = width - inset;
        // The right end is exclusive; where the insets overlap, the row becomes an empty span, not
        // a reversed one.
        if (right < left) right = left;
        rows.push_back({left, right});
    }
    return rows;
}

}  // namespace kelvo::skin
