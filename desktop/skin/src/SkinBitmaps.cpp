#include <skin/SkinBitmaps.h>

#include <utility>

#ifdef KELVO_SKIN_WITH_RESOURCES
#include <resources/Bitmaps.h>
#endif

namespace skin {
namespace {

BitmapLoader& CurrentLoader()
{
    // The program's own bitmaps, when the resources library is built in.
#ifdef KELVO_SKIN_WITH_RESOURCES
    static BitmapLoader loader = [](int bitmapId) { return LoadBitmapImage(bitmapId); };
#else
    static BitmapLoader loader;
#endif
    return loader;
}

}  // namespace

void SetBitmapLoader(BitmapLoader loader)
{
    CurrentLoader() = std::move(loader);
}

QImage LoadSkinBitmap(int bitmapId)
{
    const BitmapLoader& loader = CurrentLoader();
    if (!loader)
        return {};
    return loader(bitmapId);
}

ScopedBitmapLoader::ScopedBitmapLoader(BitmapLoader loader) : m_previous(std::move(CurrentLoader()))
{
    CurrentLoader() = std::move(loader);
}

ScopedBitmapLoader::~ScopedBitmapLoader()
{
    CurrentLoader() = std::move(m_previous);
}

}  // namespace skin
