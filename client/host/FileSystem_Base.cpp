/*
 * Turns a folder and a name into an open File_Disk and provides the shared path text functions.
 * The three opening methods reject a null name and then go through Open, which gets its path from
 * the virtual BuildOSPath, so a host's override applies to all of them. The base form puts no
 * separator between folder and name, so the search directory must already end in one.
 */
#include "client/host/FileSystem_Base.h"

#include "client/host/File_Disk.h"

#include <algorithm>

namespace
{
bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}
} // namespace

std::string FileSystem_Base::BuildOSPath(const char* directory, const char* name)
{
    std::string joined = directory != nullptr ? directory : "";
    joined += name != nullptr ? name : "";
    return SlashesToBackSlashes(joined.c_str());
}

File_Disk* FileSystem_Base::Open(const std::string& directory, const char* name, FileMode_t mode)
{
    const std::string path = BuildOSPath(directory.c_str(), name);
    // With create false, read-write mode fails on a missing file, while write mode still creates
    // the file or empties an existing one.
    auto* file = new File_Disk(name, path.c_str(), mode, false);
    if (!file->IsOpen())
    {
        delete file;
        return nullptr;
    }
    return file;
}

File_Disk* FileSystem_Base::FileRead(const char* name)
{
    if (name == nullptr)
    {
        return nullptr;
    }
    // A miss here has already logged a warning from File_Disk, even when the project directory
    // then supplies the file.
    File_Disk* file = Open(mSearchDirectory, name, FILE_MODE_READ);
    // Without a project directory the second try would look in the root folder.
    if (file == nullptr && !mProjectDirectory.empty())
    {
        file = Open(mProjectDirectory + "/", name, FILE_MODE_READ);
    }
    return file;
}

File_Disk* FileSystem_Base::FileWrite(const char* name)
{
    return name != nullptr ? Open(mSearchDirectory, name, FILE_MODE_WRITE) : nullptr;
}

File_Disk* FileSystem_Base::FileReadWrite(const char* name)
{
    return name != nullptr ? Open(mSearchDirectory, name, FILE_MODE_READ_WRITE) : nullptr;
}

std::string FileSystem_Base::SlashesToBackSlashes(const char* path)
{
    std::string result = path != nullptr ? path : "";
    std::replace(result.begin(), result.end(), '/', '\\');
    return result;
}

// Works in one pass, using the output as a stack of components: "a/b/../c" has written "a/b/" when
// it meets "../", cuts that to "a/" and ends as "a/c". A leading "../../x" stays whole, and so
// does a final ".." with no separator after it.
std::string FileSystem_Base::MakePathCollapsed(const char* path)
{
    const std::string in = path != nullptr ? path : "";
    const size_t n = in.size();
    std::string out;
    out.reserve(n);
    size_t r = 0;
    while (r < n)
    {
        const char c = in[r];
        if (c != '.')
        {
            out += c;
            ++r;
            continue;
        }
        const char next = r + 1 < n ? in[r + 1] : '\0';
        const bool componentStart = out.empty() || IsSeparator(out.back());
        if (IsSeparator(next))
        {
            // "./" is dropped only as a whole component: "name./x" keeps its dot.
            if (componentStart)
            {
                r += 2;
            }
            else
            {
                out += '.';
                ++r;
            }
            continue;
        }
        if (next != '.' || r + 2 >= n || !IsSeparator(in[r + 2]))
        {
            out += '.';
            ++r;
            continue;
        }
        // "../": step back over the last written component, unless there is none or it is itself "../".
        const size_t w = out.size();
        const bool endsInUp = w >= 3 && out[w - 3] == '.' && out[w - 2] == '.' && IsSeparator(out[w - 1]);
        if (w >= 2 && IsSeparator(out[w - 1]) && (w == 2 || !endsInUp))
        {
            size_t cut = 0;
            // The search starts before the trailing separator. If it finds no earlier one, cut
            // stays 0 and the only component goes: "a/../b" gives "b".
            for (size_t k = w - 1; k-- > 0;)
            {
                if (IsSeparator(out[k]))
                {
                    cut = k + 1;
                    break;
                }
            }
            out.resize(cut);
        }
        else
        {
            out.append(in, r, 3);
        }
        r += 3;
    }
    return out;
}

std::string FileSystem_Base::GetFileExtension(const char* path)
{
    const std::string text = path != nullptr ? path : "";
    if (text.size() < 2)
    {
        return text;
    }
    // Starts at the second to last character, so "a.txt" gives "txt" but "name." comes back whole.
    for (size_t i = text.size() - 1; i-- > 0;)
    {
        if (text[i] == '.')
        {
            return text.substr(i + 1);
        }
    }
    return text;
}
