/*
 * Supplies the frames of a flipbook from a single Aseprite file. Prepare loads and parses the file
 * into mDocument and names its frames; ReadFrame then composites one frame at a time from that
 * document, so it needs a successful Prepare first.
 */
#include "editor/services/AsepriteFrameSource.h"

#include "engine/app/StorageInterface.h"
#include "engine/assets/AsepriteComposite.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"

#include <cstring>
#include <memory>

namespace Tvr
{
// Accepts exactly one file, judged by the text after its last point: "hero.idle.aseprite" is
// tested as "aseprite". A name without a point is refused.
bool AsepriteFrameSource::Handles(const std::vector<Handle<StringObject>>& files)
{
    if (files.size() != 1 || !files[0].Valid())
    {
        return false;
    }
    const char* point = std::strrchr(files[0]->CString(), '.');
    return point != nullptr && GetFileType(point + 1) == FileType::Aseprite;
}

bool AsepriteFrameSource::Prepare(const Handle<FlipbookAsset>& flipbook, const std::vector<Handle<StringObject>>& files)
{
    // Dropping the previous document first means that a failed call leaves neither old frames nor
    // old names.
    mDocument = AsepriteFile();
    mNames.clear();
    Handle<AssetDatabase> assets = AssetDatabase::ForPool(flipbook->GetPool());
    Handle<StorageInterface> storage = assets.Valid() ? assets->GetStorage() : Handle<StorageInterface>();
    if (!storage.Valid() || !Handles(files))
    {
        return false;
    }
    const std::string name = files[0]->CString();
    // The remapped path serves only for loading; messages and frame names keep the name as given.
    const std::string path = assets->ConvertToAbsolutePath(assets->GetRemappedPath(name.c_str()));
    uint8_t* data = nullptr;
    uint64_t size = 0;
    if (!storage->Load(path.c_str(), &data, &size))
    {
        TVR_LOG_ERROR("Flipbook build: could not read the image %s", name.c_str());
        return false;
    }
    // Takes over the loaded array, so both returns below release it.
    std::unique_ptr<uint8_t[]> bytes(data);
    if (!ReadAsepriteFile(bytes.get(), static_cast<size_t>(size), mDocument))
    {
        TVR_LOG_MESSAGE("Failed to parse Aseprite file %s.", name.c_str());
        mDocument = AsepriteFile();
        return false;
    }
    for (size_t i = 0; i < mDocument.frames.size(); ++i)
    {
        // Names count from 1: index 0 of "hero.aseprite" becomes "hero.aseprite (frame 1)".
        mNames.push_back(name + " (frame " + std::to_string(i + 1) + ")");
    }
    return true;
}

// The index must be below the document's frame count. The caller owns the returned array and
// releases it with delete[].
uint8_t* AsepriteFrameSource::ReadFrame(size_t index, int& width, int& height)
{
    width = mDocument.width;
    height = mDocument.height;
    // The trailing parentheses zero the buffer, so compositing starts from transparent pixels. The
    // cast makes the whole product size_t; 64 by 32 pixels take 8192 bytes.
    auto* pixels = new uint8_t[static_cast<size_t>(width) * height * 4]();
    CompositeAsepriteFrame(mDocument, static_cast<int>(index), 0, static_cast<int>(mDocument.layers.size()), pixels,
                           width);
    return pixels;
}
} // namespace Tvr
