#pragma once
// Where the skinned controls get their pictures from. The controls know
// bitmaps only by resource id; the program installs a loader that resolves
// ids from its resources, and tests install one that hands out small
// generated pictures.

#include <QImage>
#include <functional>

namespace kelvo::skin {

// Returns the bitmap with that id, or a null image when there is none.
using BitmapLoader = std::function<QImage(int bitmapId)>;

// Replaces the loader every control uses from now on. An empty loader
// makes every bitmap missing. When the resources library is built in, the
// initial loader resolves ids from the program's own bitmaps.
void SetBitmapLoader(BitmapLoader loader);

// Loads one bitmap through the current loader; null when missing.
QImage LoadSkinBitmap(int bitmapId);

// Installs a loader for the lifetime of the object and puts the previous
// one back afterwards.
class ScopedBitmapLoader {
public:
    explicit ScopedBitmapLoader(BitmapLoader loader);
    ~ScopedBitmapLoader();
    ScopedBitmapLoader(const ScopedBitmapLoader&) = delete;
    ScopedBitmapLoader& operator=(const ScopedBitmapLoader&) = delete;

private:
    BitmapLoader m_previous;
};

// Skin bitmap ids the frame itself uses.
inline constexpr int kBitmapClose = 201;
inline constexpr int kBitmapCloseHover = 204;
inline constexpr int kBitmapMinimise = 208;
inline constexpr int kBitmapMinimiseHover = 211;
inline constexpr int kBitmapDialogBackground = 199;  // 320 x 240
inline constexpr int kBitmapMainBackground = 207;    // 640 x 480

}  // namespace kelvo::skin
