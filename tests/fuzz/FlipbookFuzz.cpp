// Arbitrary bytes as a flipbook file: read, then every frame it kept decoded into a frame of its size, as
// the flipbook component draws them (for frames of up to 2^20 pixels, for the fuzzer's pace).
#include "engine/assets/FlipbookAsset.h"
#include "engine/assets/RunLength.h"
#include "engine/core/Handle.h"
#include "tests/fuzz/FuzzSupport.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int pool = Tvr::Fuzz::Pool();
    if (size > (1u << 20))
    {
        return 0;
    }
    Tvr::Handle<Tvr::FlipbookAsset> flipbook(Tvr::ObjectTracker::CreateObject<Tvr::FlipbookAsset>(pool));
    uint8_t* bytes = Tvr::Fuzz::Copy(data, size);
    if (flipbook->DecodeRawData(bytes, static_cast<int>(size)))
    {
        delete[] bytes;
    }
    const int64_t pixels = int64_t{flipbook->GetWidth()} * flipbook->GetHeight();
    const int64_t bytesPerPixel = flipbook->GetBytesPerPixel();
    int sum = 0;
    if (pixels > 0 && pixels <= (1 << 20) && bytesPerPixel > 0 && bytesPerPixel <= 4)
    {
        std::vector<unsigned char> frame(static_cast<size_t>(pixels * bytesPerPixel));
        for (const Tvr::FlipbookAsset::RLEFrame& stream : flipbook->GetFrames())
        {
            Tvr::DecodeRLE(stream.data, static_cast<unsigned long>(stream.size), frame.data(),
                           static_cast<unsigned long>(frame.size()));
            sum += frame[frame.size() / 2];
        }
    }
    flipbook->Discard();
    return sum == -1 ? 1 : 0;
}
