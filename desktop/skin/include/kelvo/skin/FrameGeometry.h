#pragma once
// Geometry and hit testing of the skinned window frame, kept free of widgets
// so that every rule can be checked with plain numbers.

#include <vector>

namespace kelvo::skin {

// Hit codes of the window system that the frame answers.
inline constexpr int HTNOWHERE = 0;
inline constexpr int HTCLIENT = 1;
inline constexpr int HTCAPTION = 2;
inline constexpr int HTBORDER = 18;

// Height of the band that drags the window (rows 0..25; row 26 is added
// by the hit test itself).
inline constexpr int kCaptionBandHeight = 26;
inline constexpr int kCaptionButtonSize = 21;
inline constexpr int kMinimiseOffset = 23;  // minimise left edge = close left - 23
inline constexpr int kCornerEllipseWidth = 12;
inline constexpr int kCornerEllipseHeight = 10;

// A window-system rectangle: right and bottom edges are exclusive.
struct SkinRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    friend bool operator==(const SkinRect&, const SkinRect&) = default;
};

// Everything the frame needs to paint and hit-test, in client pixels.
struct FrameGeometry {
    int width = 0;
    int height = 0;
    bool minimise = false;  // the window has a minimise button
    SkinRect close;         // empty until SetCaptionButtonPos
    SkinRect minimiseRect;  // meaningful only while minimise is set
    SkinRect caption;       // where the caption text is painted

    // Derives close, minimise and caption rectangles from the close
    // button's top-left corner. The minimise flag must already be set.
    void SetCaptionButtonPos(int x, int y);

    bool InClose(int x, int y) const { return close.Contains(x, y); }
    bool InMinimise(int x, int y) const { return minimise && minimiseRect.Contains(x, y); }
};

// Hit code for a client point. Points outside the window are not the
// window's to answer (HTNOWHERE); client-area points get HTCLIENT, the
// window system's default.
int FrameHitTest(const FrameGeometry& geometry, int x, int y, bool maximised);

// Which caption buttons show their hover picture for a cursor position.
struct CaptionButtonLook {
    bool closeHot = false;
    bool minimiseHot = false;
    friend bool operator==(const CaptionButtonLook&, const CaptionButtonLook&) = default;
};
CaptionButtonLook CaptionButtonsFor(const FrameGeometry& geometry, int x, int y);

// What a left button release on the frame does.
enum class FrameAction { None, Close, Minimise };
FrameAction ReleaseAction(const FrameGeometry& geometry, int hitCode, int x, int y);

// Remembers the hit code for which the caption buttons were last redrawn;
// redrawing is due only when the code changes.
class CaptionHitTracker {
public:
    // True when the buttons must be redrawn for this code (and remembers it).
    bool Update(int hitCode);
    int LastHit() const { return m_nLastHit; }

private:
    int m_nLastHit = 0;
};

// One pixel row of the rounded window shape: pixels [left, right) belong
// to the window.
struct RowSpan {
    int left = 0;
    int right = 0;
    friend bool operator==(const RowSpan&, const RowSpan&) = default;
};

// Rows of a rounded rectangle (0,0)-(width,height) whose corners are
// quarters of an ellipse ellipseWidth x ellipseHeight; a pixel belongs to
// the shape when its centre lies inside.
std::vector<RowSpan> RoundedRectRows(int width, int height, int ellipseWidth, int ellipseHeight);

}  // namespace kelvo::skin
