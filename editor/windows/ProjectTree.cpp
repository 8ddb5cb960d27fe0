/*
 * Orders and searches the scanned project tree, asks for its thumbnails and repairs text to valid
 * UTF-8. Thumbnail requests go down the tree by virtual calls and end at one hook shared by all
 * files. Sorting rests on a natural comparison of digit runs and case-folded bytes, with plain
 * byte order for ties. Lookup goes from a path to an item and matches on relativePath, since the
 * display name may have had bytes replaced.
 */
#include "editor/windows/ProjectTree.h"

#include "engine/assets/AssetDatabase.h"

#include <algorithm>
#include <cctype>
#include <cstring>

FileDescription::ThumbnailRequest FileDescription::sRequestThumbnail = nullptr;

void FileDescription::RequestThumbnails()
{
    if (sRequestThumbnail != nullptr && Tvr::GetFileType(extension.c_str()) == Tvr::FileType::Image)
    {
        sRequestThumbnail(*this, 128, 128);
    }
}

void FolderDescription::RequestThumbnails()
{
    for (const std::unique_ptr<DirectoryItem>& child : children)
    {
        // A virtual call: a subfolder repeats this loop for its own children, a file asks the
        // hook.
        child->RequestThumbnails();
    }
}

void FolderDescription::SortChildren()
{
    std::sort(children.begin(), children.end(),
              [](const std::unique_ptr<DirectoryItem>& a, const std::unique_ptr<DirectoryItem>& b)
              { return NaturalLessNoCase(a->name, b->name); });
}

namespace
{
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// ASCII letters upper-cased, as a signed byte.
int Folded(char c)
{
    const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    // The cast fixes the sign whether plain char is signed or not: byte 0xC3 becomes -61 and so
    // sorts before 'A' (65).
    return static_cast<signed char>(upper);
}

// <0, 0, >0 under the natural rules alone: digit runs by value, and of equal values the one with fewer
// leading zeros first; other characters without case as signed bytes, so that bytes of 0x80 and above
// sort before every ASCII character and before the end of a text.
int NaturalCompare(const std::string& a, const std::string& b)
{
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size())
    {
        // A digit facing a non-digit is compared as an ordinary character below.
        if (IsDigit(a[i]) && IsDigit(b[j]))
        {
            const size_t startA = i;
            const size_t startB = j;
            // Zeros are skipped but counted for the tie-break. A run of zeros alone leaves
            // nothing, length 0, and so is smaller than any other number.
            while (i < a.size() && a[i] == '0')
            {
                ++i;
            }
            while (j < b.size() && b[j] == '0')
            {
                ++j;
            }
            const size_t zerosA = i - startA;
            const size_t zerosB = j - startB;
            size_t endA = i;
            size_t endB = j;
            while (endA < a.size() && IsDigit(a[endA]))
            {
                ++endA;
            }
            while (endB < b.size() && IsDigit(b[endB]))
            {
                ++endB;
            }
            // Longer runs (without leading zeros) are larger numbers; equal lengths compare digit by digit.
            if (endA - i != endB - j)
            {
                // "img2" against "IMG10": lengths 1 and 2, so the first is smaller.
                return endA - i < endB - j ? -1 : 1;
            }
            // Comparing the digits as text never converts them, so a run of any length cannot
            // overflow.
            const int digits = a.compare(i, endA - i, b, j, endB - j);
            if (digits != 0)
            {
                return digits;
            }
            // This decides before the rest of the names is looked at: "a1z" comes before "a01b".
            if (zerosA != zerosB)
            {
                return zerosA < zerosB ? -1 : 1;
            }
            i = endA;
            j = endB;
            continue;
        }
        const int ca = Folded(a[i]);
        const int cb = Folded(b[j]);
        if (ca != cb)
        {
            return ca < cb ? -1 : 1;
        }
        ++i;
        ++j;
    }
    if (i == a.size())
    {
        // a ended: it is smaller unless b goes on with a byte of 0x80 or above.
        return j == b.size() ? 0 : static_cast<signed char>(b[j]) > 0 ? -1 : 1;
    }
    // b ended first: a is smaller only when it goes on with a byte of 0x80 or above.
    return static_cast<signed char>(a[i]) < 0 ? -1 : 1;
}
} // namespace

bool NaturalLessNoCase(const std::string& a, const std::string& b)
{
    const int natural = NaturalCompare(a, b);
    // "A" and "a" tie under the natural rules, and byte order then puts "A" first. Identical texts
    // give false, as std::sort requires.
    return natural != 0 ? natural < 0 : a < b;
}

DirectoryItem* FindDirectoryItem(FolderDescription* folder, const char* relativePath)
{
    if (folder == nullptr || relativePath == nullptr || relativePath[0] == '\0')
    {
        return folder;
    }
    DirectoryItem* current = folder;
    const char* start = relativePath;
    // Each turn resolves one path component among the children of the current item, which must
    // therefore be a folder.
    for (;;)
    {
        const char* slash = std::strchr(start, '/');
        const size_t length = slash != nullptr ? static_cast<size_t>(slash - start) : std::strlen(start);
        auto* here = dynamic_cast<FolderDescription*>(current);
        if (here == nullptr)
        {
            return nullptr;
        }
        DirectoryItem* next = nullptr;
        for (const std::unique_ptr<DirectoryItem>& child : here->children)
        {
            // Folder names in the tree carry no separator; the path's components are compared raw.
            const std::string& raw = child->relativePath;
            // Cuts the child's own last component out of its path: "maps/town/" becomes
            // "maps/town", then "town".
            std::string own = raw;
            if (!own.empty() && own.back() == '/')
            {
                own.pop_back();
            }
            const size_t cut = own.rfind('/');
            const std::string last = cut == std::string::npos ? own : own.substr(cut + 1);
            if (last.size() == length && std::memcmp(last.data(), start, length) == 0)
            {
                next = child.get();
                break;
            }
        }
        if (next == nullptr)
        {
            return nullptr;
        }
        current = next;
        // A trailing slash ends the walk too, so "maps/" finds the same item as "maps".
        if (slash == nullptr || slash[1] == '\0')
        {
            return current;
        }
        start = slash + 1;
    }
}

FileDescription* FindFileByRelativePath(FolderDescription& root, const std::string& relativePath)
{
    // The walk ignores a trailing slash, so without this check "a.png/" would find the file
    // "a.png". A path that leads to a folder gives null through the cast.
    if (relativePath.empty() || relativePath.back() == '/')
    {
        return nullptr;
    }
    return dynamic_cast<FileDescription*>(FindDirectoryItem(&root, relativePath.c_str()));
}

std::string SanitizeUtf8(const std::string& text)
{
    static const char kReplacement[] = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    for (size_t i = 0; i < size;)
    {
        const unsigned char c = bytes[i];
        size_t length = 0;
        uint32_t minimum = 0;
        uint32_t code = 0;
        if (c < 0x80)
        {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // The lead byte sets the sequence length, the smallest code point that needs that length,
        // and the first bits. A stray continuation byte or one from 0xF8 up matches no branch and
        // keeps length 0, which counts as invalid.
        if ((c & 0xE0) == 0xC0)
        {
            length = 2;
            minimum = 0x80;
            code = c & 0x1F;
        }
        else if ((c & 0xF0) == 0xE0)
        {
            length = 3;
            minimum = 0x800;
            code = c & 0x0F;
        }
        else if ((c & 0xF8) == 0xF0)
        {
            length = 4;
            minimum = 0x10000;
            code = c & 0x07;
        }
        // The length is checked before any following byte is read, so a sequence cut off by the
        // end of the text is never read past it.
        bool valid = length != 0 && i + length <= size;
        for (size_t k = 1; valid && k < length; ++k)
        {
            valid = (bytes[i + k] & 0xC0) == 0x80;
            // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            code = (code << 6) | (bytes[i + k] & 0x3F);
        }
        // Rejects overlong forms (C0 80 decodes to 0, below 0x80), values above U+10FFFF and
        // surrogates.
        valid = valid && code >= minimum && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
        if (valid)
        {
            out.append(text, i, length);
            i += length;
        }
        else
        {
            out += kReplacement;
            // Only one byte is skipped, so decoding resumes at the next: E2 41 gives U+FFFD and
            // then 'A'.
            ++i;
        }
    }
    return out;
}
