#include "engine/core/Utf8.h"

#include <iterator>
#include <utf8cpp/utf8.h>

namespace Tvr
{
uint32_t Utf8Decode(const char* text, size_t length, size_t& position)
{
    const uint32_t lead = static_cast<unsigned char>(text[position]);
    ++position;

    uint32_t codePoint;
    size_t continuations;
    if (lead < 0x80)
    {
        return lead;
    }
    else if ((lead & 0xE0) == 0xC0)
    {
        codePoint = lead & 0x1F;
        continuations = 1;
    }
    else if ((lead & 0xF0) == 0xE0)
    {
        codePoint = lead & 0x0F;
        continuations = 2;
    }
    else if ((lead & 0xF8) == 0xF0)
    {
        codePoint = lead & 0x07;
        continuations = 3;
    }
    else
    {
        return lead;
    }

    // The bytes after a lead byte are taken on trust, but never beyond the end of the buffer.
    for (size_t i = 0; i < continuations && position < length; ++i)
    {
        codePoint = (codePoint << 6) | (static_cast<unsigned char>(text[position]) & 0x3Fu);
        ++position;
    }
    return codePoint;
}

std::vector<uint32_t> Utf8DecodeAll(const char* text, size_t length)
{
    std::vector<uint32_t> result;
    result.reserve(length);
    size_t position = 0;
    while (position < length)
    {
        result.push_back(Utf8Decode(text, length, position));
    }
    return result;
}

void Utf8Append(std::string& out, uint32_t codePoint)
{
    utf8::unchecked::append(codePoint, std::back_inserter(out));
}
} // namespace Tvr
