// Arbitrary bytes as an image file, decoded as the image asset decodes a file from a package, then (for
// small pictures) dilated and given mip levels, as a project's import settings may ask.
#include "engine/assets/ImageAsset.h"
#include "engine/core/Handle.h"
#include "engine/core/ObjectTracker.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const int sPool = Tvr::ObjectTracker::GetInstance()->CreatePool();
    if (size > (1u << 20))
    {
        return 0;
    }
    Tvr::Handle<Tvr::ImageAsset> image(Tvr::ObjectTracker::CreateObject<Tvr::ImageAsset>(sPool));
    // Exactly the file's bytes: a read past them is a read past the array.
    auto* bytes = new uint8_t[size > 0 ? size : 1];
    std::memcpy(bytes, data, size);
    image->DecodeRawData(bytes, static_cast<int>(size));
    delete[] bytes;
    int sum = 0;
    if (image->Loaded())
    {
        // The work that import settings add after decoding, chosen by the last byte, on pictures small
        // enough for a fuzzer's pace (a declared size may reach the image asset's limit of 2^26 pixels).
        const uint8_t options = data[size - 1];
        if (int64_t{image->GetWidth()} * image->GetHeight() <= (1 << 20))
        {
            if ((options & 1) != 0)
            {
                image->DilateAlpha();
            }
            if ((options & 2) != 0)
            {
                image->UpdateMipMaps(true);
            }
        }
        const size_t count = static_cast<size_t>(image->GetWidth()) * image->GetHeight() * image->GetChannels();
        for (size_t i = 0; i < count; i += 97)
        {
            sum += image->GetPixels()[i];
        }
    }
    return sum == -1 ? 1 : 0;
}
