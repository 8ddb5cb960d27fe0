/*
 * Gives asset kinds their shared default behaviour. Shared bytes are copied into an array for the
 * kind's own DecodeRawData, and a decoded target's state is moved over before CompleteDecode runs.
 * Shutdown goes through the kind's Discard.
 */
#include "engine/assets/Asset.h"

#include <algorithm>

namespace Tvr
{
void Asset::Init()
{
    SetLoadFailed(false);
}

void Asset::Shutdown()
{
    Discard();
}

bool Asset::GetRawData(uint8_t** data, size_t& size, bool encode)
{
    if (data != nullptr)
    {
        *data = nullptr;
    }
    size = 0;
    return true;
}

void Asset::DecodeSharedData(const std::shared_ptr<const uint8_t>& data, int size)
{
    if (data == nullptr || size < 0)
    {
        DecodeRawData(nullptr, 0);
        return;
    }
    // At least one byte, as every loaded buffer has.
    auto* copy = new uint8_t[size > 0 ? static_cast<size_t>(size) : 1];
    std::copy(data.get(), data.get() + size, copy);
    // True returns ownership of the copy, so it is freed here; on false the asset keeps it.
    if (DecodeRawData(copy, size))
    {
        delete[] copy;
    }
}

void Asset::PublishDecodedData(Asset& decoded)
{
    if (&decoded != this)
    {
        TakeDecodedData(decoded);
        SetLoadFailed(decoded.IsLoadFailed());
    }
    CompleteDecode();
}

void Asset::SetPath(const char* path)
{
    mPath = path != nullptr ? path : "";
    for (char& c : mPath)
    {
        if (c == '\\')
        {
            c = '/';
        }
    }
}
} // namespace Tvr
