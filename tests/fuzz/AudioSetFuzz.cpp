// Arbitrary bytes as an audio set file: read, its pitch and volume drawn (finite, whatever the file says),
// its order cycled, then written back and read again.
#include "engine/assets/AudioSetAsset.h"
#include "engine/core/Handle.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int pool = Tvr::Fuzz::Pool();
    if (size > (1u << 16))
    {
        return 0;
    }
    Tvr::Handle<Tvr::AudioSetAsset> set(Tvr::ObjectTracker::CreateObject<Tvr::AudioSetAsset>(pool));
    uint8_t* bytes = Tvr::Fuzz::Copy(data, size);
    if (set->DecodeRawData(bytes, static_cast<int>(size)))
    {
        delete[] bytes;
    }
    if (!set->Loaded())
    {
        return 0;
    }
    for (int i = 0; i < 8; ++i)
    {
        if (!std::isfinite(set->GetNextPitch()) || !std::isfinite(set->GetNextVolume()))
        {
            std::abort();
        }
        set->GetNextSound();
    }
    uint8_t* written = nullptr;
    size_t length = 0;
    set->GetRawData(&written, length, false);
    Tvr::Handle<Tvr::AudioSetAsset> again(Tvr::ObjectTracker::CreateObject<Tvr::AudioSetAsset>(pool));
    if (written != nullptr && again->DecodeRawData(written, static_cast<int>(length)))
    {
        delete[] written;
    }
    if (again->GetSoundCount() != set->GetSoundCount())
    {
        std::abort();
    }
    return 0;
}
