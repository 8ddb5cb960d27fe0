#include "engine/assets/Asset.h"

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
