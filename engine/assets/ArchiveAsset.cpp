#include "engine/assets/ArchiveAsset.h"

#include "engine/core/ObjectTracker.h"

namespace Tvr
{
bool ArchiveAsset::DecodeRawData(const uint8_t* data, int length)
{
    Discard();
    SetLoadFailed(false);
    if (data == nullptr || length < 1)
    {
        SetLoadFailed(true);
        return true;
    }
    mArchive = Handle<Archive>(ObjectTracker::CreateObject<Archive>(GetPool()));
    // A damaged file still gives a loaded asset with the entries that could be read; the archive owns the
    // buffer either way.
    mArchive->DecodeBuffer(data, static_cast<size_t>(length));
    return false;
}

bool ArchiveAsset::GetRawData(uint8_t** data, size_t& length, bool encode)
{
    if (data != nullptr)
    {
        *data = nullptr;
    }
    length = 0;
    if (Loaded() && data != nullptr)
    {
        mArchive->EncodeBuffer(data, length);
    }
    return false;
}

void ArchiveAsset::TakeDecodedData(Asset& decoded)
{
    ArchiveAsset& source = static_cast<ArchiveAsset&>(decoded);
    mArchive = source.mArchive;
    source.mArchive.Clear();
}
} // namespace Tvr
