#include <kelvo/resources/Bitmaps.h>
#include <kelvo/skin/SkinBitmaps.h>

#include <utility>

namespace kelvo::skin {

namespace {

BitmapLoader& CurrentLoader() {
    // The program's own bitmaps, of the set for the screen, unless a test or
    // tool sets another loader.
    static BitmapLoader loader = [](int bitmapId) {
        return resources::LoadBitmapForScreen(bitmapId);
    };
    return loader;
}

}  // namespace

void SetBitmapLoader(BitmapLoader loader) { CurrentLoader() = std::move(loader); }

QImage LoadSkinBitmap(int bitmapId) {
    const BitmapLoader& loader = CurrentLoader();
    if (!loader) return {};
    return loader(bitmapId);
}

ScopedBitmapLoader::ScopedBitmapLoader(BitmapLoader loader)
    : m_previous(std::move(CurrentLoader())) {
    CurrentLoader() = std::move(loader);
}

ScopedBitmapLoader::~ScopedBitmapLoader() { CurrentLoader() = std::move(m_previous); }

}  // namespace kelvo::skin
