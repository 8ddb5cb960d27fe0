#include "editor/windows/SceneFileCheck.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Archive.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/TextUtilities.h"
#include "engine/sequence/KindReferences.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <system_error>

namespace
{
// No scene file comes near this; a larger one is not read for its references.
constexpr std::uintmax_t kLargestScene = 64u << 20;
constexpr size_t kListed = 20;

// A text that names a project file: not empty, no "none" placeholder, no built-in asset and no text that
// names a value at run time.
bool NamesProjectFile(const std::string& text)
{
    return !text.empty() && text != "none" && text != "(none)" && !Tvr::AssetDatabase::IsInternalPath(text.c_str()) &&
           !Tvr::IsAddressableString(text.c_str());
}
} // namespace

std::vector<std::string> MissingFilesOfScene(const std::string& projectFolder, const std::string& scenePath)
{
    namespace fs = std::filesystem;
    const fs::path folder(projectFolder);
    const fs::path file = folder / scenePath;
    std::error_code error;
    const std::uintmax_t size = fs::file_size(file, error);
    if (projectFolder.empty() || error || size > kLargestScene)
    {
        return {};
    }
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The editor instance's pool: the kinds' lists are built there when a kind was never made before.
    constexpr int kEditorPool = 0;
    Tvr::Handle<Tvr::Archive> archive(Tvr::ObjectTracker::CreateObject<Tvr::Archive>(kEditorPool));
    auto* copy = new unsigned char[bytes.size() + 1];
    std::memcpy(copy, bytes.data(), bytes.size());
    // A damaged file is checked for what could be read of it.
    archive->DecodeBuffer(copy, bytes.size());
    std::set<std::string> missing;
    for (const Tvr::ArchiveReference& reference : Tvr::CollectArchiveReferences(*archive, kEditorPool))
    {
        if (reference.reference->kind != Tvr::ReferenceKind::FilePath || !NamesProjectFile(reference.text) ||
            fs::exists(folder / reference.text, error))
        {
            continue;
        }
        missing.insert(reference.text);
    }
    return std::vector<std::string>(missing.begin(), missing.end());
}

std::string ListOfMissingFiles(const std::vector<std::string>& missing)
{
    std::string text;
    for (size_t i = 0; i < missing.size() && i < kListed; ++i)
    {
        text += "\n  " + missing[i];
    }
    if (missing.size() > kListed)
    {
        text += "\n  and " + std::to_string(missing.size() - kListed) + " more";
    }
    return text;
}
