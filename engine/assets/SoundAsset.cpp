#include "engine/assets/SoundAsset.h"

namespace Tvr
{
namespace
{
SoundAsset::Encoder sEncoder = nullptr;
} // namespace

void SoundAsset::Init()
{
    Asset::Init();
    mBytes.reset();
    mSize = 0;
    mUnreadable.store(false);
}

bool SoundAsset::DecodeRawData(const uint8_t* data, int size)
{
    SetLoadFailed(false);
    mBytes.reset();
    mSize = 0;
    mUnreadable.store(false);
    if (data == nullptr || size <= 0)
    {
        SetLoadFailed(true);
        // A buffer given with no usable count is still the asset's to free.
        delete[] data;
        return false;
    }
    mBytes = std::shared_ptr<const uint8_t[]>(data);
    mSize = size;
    return false;
}

void SoundAsset::Discard()
{
    mBytes.reset();
    mSize = 0;
    mUnreadable.store(false);
}

bool SoundAsset::GetRawData(uint8_t** data, size_t& size, bool encode)
{
    if (encode && sEncoder != nullptr)
    {
        if (data != nullptr)
        {
            *data = nullptr;
        }
        size = 0;
        uint8_t* encoded = nullptr;
        sEncoder(Handle<SoundAsset>(this), &encoded, size);
        if (data != nullptr)
        {
            *data = encoded;
        }
        else
        {
            delete[] encoded;
        }
        return false;
    }
    if (data != nullptr)
    {
        *data = const_cast<uint8_t*>(mBytes.get());
    }
    size = static_cast<size_t>(mSize);
    return true;
}

void SoundAsset::TakeDecodedData(Asset& decoded)
{
    SoundAsset& source = static_cast<SoundAsset&>(decoded);
    mBytes = std::move(source.mBytes);
    mSize = source.mSize;
    mUnreadable.store(false);
    source.mBytes.reset();
    source.mSize = 0;
}

void SoundAsset::SetEncoder(Encoder encoder)
{
    sEncoder = encoder;
}
} // namespace Tvr
