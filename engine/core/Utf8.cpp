#include "engine/core/Utf8.h"

#include <iterator>
#include <utf8cpp/utf8.h>

namespace Tvr
{
size_t FirstByteNotText(const char* text, size_t length)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (i < length)
    {
        const unsigned char lead = bytes[i];
        if (lead == 0)
        {
            return i;
        }
        const size_t size = lead < 0x80                   ? 1
                            : lead >= 0xC2 && lead < 0xE0 ? 2
                            : lead >= 0xE0 && lead < 0xF0 ? 3
                            : lead >= 0xF0 && lead < 0xF5 ? 4
                                                          : 0;
        if (size == 0 || i + size > length)
        {
            return i;
        }
        for (size_t k = 1; k < size; ++k)
        {
            if ((bytes[i + k] & 0xC0) != 0x80)
            {
                return i;
            }
        }
        // Overlong three- and four-byte forms, surrogates, and code points past U+10FFFF.
        if ((lead == 0xE0 && bytes[i + 1] < 0xA0) || (lead == 0xED && bytes[i + 1] >= 0xA0) ||
            (lead == 0xF0 && bytes[i + 1] < 0x90) || (lead == 0xF4 && bytes[i + 1] >= 0x90))
        {
            return i;
        }
        i += size;
    }
    return length;
}

std::string ReplaceBytesNotText(const char* text, size_t length, std::vector<size_t>* replacedAt)
{
    std::string out;
    out.reserve(length);
    size_t position = 0;
    while (position < length)
    {
        const size_t bad = position + FirstByteNotText(text + position, length - position);
        out.append(text + position, bad - position);
        if (bad >= length)
        {
            break;
        }
        if (replacedAt != nullptr)
        {
            replacedAt->push_back(bad);
        }
        out.append("\xEF\xBF\xBD");
        position = bad + 1;
        // A lead byte whose character is broken takes the continuation bytes it began with it.
        const auto lead = static_cast<unsigned char>(text[bad]);
        const int continuations = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
        for (int k = 0;
             k < continuations && position < length && (static_cast<unsigned char>(text[position]) & 0xC0) == 0x80; ++k)
        {
            ++position;
        }
    }
    return out;
}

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
