#include "engine/assets/TextAsset.h"

namespace Tvr
{
bool TextAsset::DecodeRawData(const uint8_t* data, int size)
{
    if (!mText.Valid())
    {
        mText = StringObject::CreateFromCString("", GetPool());
    }
    SetLoadFailed(false);
    if (data == nullptr || size < 0)
    {
        mText->Set("");
        SetLoadFailed(true);
        return true;
    }
    mText->Set(reinterpret_cast<const char*>(data), 0, size);
    return true;
}

void TextAsset::Discard()
{
    mText.Clear();
}

bool TextAsset::GetRawData(uint8_t** data, size_t& size, bool encode)
{
    if (!mText.Valid())
    {
        if (data != nullptr)
        {
            *data = nullptr;
        }
        size = 0;
        return true;
    }
    if (data != nullptr)
    {
        *data = reinterpret_cast<uint8_t*>(const_cast<char*>(mText->CString()));
    }
    size = static_cast<size_t>(mText->Length());
    return true;
}

void TextAsset::TakeDecodedData(Asset& decoded)
{
    TextAsset& source = static_cast<TextAsset&>(decoded);
    mText = source.mText;
    source.mText.Clear();
}
} // namespace Tvr
