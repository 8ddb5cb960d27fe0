#include "engine/components/SnippetComponent.h"

#include "engine/app/AppRoot.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Archive.h"
#include "engine/core/ObjectTracker.h"
#include "engine/scene/SnippetAsset.h"

#include <cstring>

namespace Tvr
{
SnippetComponent::~SnippetComponent() = default;

void SnippetComponent::Init()
{
    mSnippetObjectIdentifier = 0;
    mSnippetAsset.Clear();
}

void SnippetComponent::Shutdown()
{
    mSnippetAsset.Clear();
}

int SnippetComponent::Serialize(Handle<Archive> archive, int parent, bool forPlay) const
{
    if (forPlay || !archive.Valid())
    {
        return -1;
    }
    const int entry = archive->AddValue(static_cast<int>(kTypeIdentifier), parent, mSnippetObjectIdentifier);
    if (entry >= 0 && mSnippetAsset.Valid())
    {
        const char* path = mSnippetAsset->GetPath();
        archive->Add(kTagAssetPath, entry, path, std::strlen(path) + 1, true);
    }
    return entry;
}

void SnippetComponent::Deserialize(Handle<Archive> archive, int entry)
{
    if (!archive.Valid() || entry < 0 || !archive->ReadValue(entry, mSnippetObjectIdentifier))
    {
        return;
    }
    const int pathEntry = archive->FindChildIDByType(kTagAssetPath, entry);
    std::string path;
    if (pathEntry < 0 || archive->GetLength(pathEntry) == 0 || !archive->ReadString(pathEntry, path))
    {
        return;
    }
    const Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    const Handle<AssetDatabase> database = root.Valid() ? root->GetAssetDatabase() : Handle<AssetDatabase>();
    if (!database.Valid())
    {
        return;
    }
    mSnippetAsset = database->LoadAsset<SnippetAsset>(NormalizeSnippetPath(path).c_str(), true);
}

std::string SnippetComponent::NormalizeSnippetPath(const std::string& path)
{
    std::string result;
    result.reserve(path.size());
    for (char c : path)
    {
        if (c == '/' && !result.empty() && result.back() == '/')
        {
            continue;
        }
        result.push_back(c);
    }
    const size_t extension = result.find(".snip");
    if (extension != std::string::npos)
    {
        result.erase(extension + 5);
    }
    return result;
}
} // namespace Tvr
