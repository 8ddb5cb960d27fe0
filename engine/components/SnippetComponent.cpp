#include "engine/components/SnippetComponent.h"

#include "engine/app/AppRoot.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Archive.h"
#include "engine/core/ObjectTracker.h"
#include "engine/scene/SnippetAsset.h"

#include <cstring>

namespace Tvr
{
const SettingTable<SnippetComponent>& SnippetComponent::Settings()
{
    using Row = SettingRow<SnippetComponent>;
    static const Row rows[] = {
        Setting<&SnippetComponent::mSnippetObjectIdentifier>(kSettingPayload)
            .Flags(kSettingKeepWhenMissing)
            .Writes([](const SnippetComponent& kind, const Row&, const SettingIO& io, int parent, int32_t type) -> int
                    { return io.forPlay ? -1 : io.archive->AddValue(type, parent, kind.mSnippetObjectIdentifier); }),
        CustomSetting<SnippetComponent>(kTagAssetPath)
            .Flags(kSettingNamesFile)
            .Resets([](SnippetComponent& kind, const Row&) { kind.mSnippetAsset.Clear(); })
            .Writes(
                [](const SnippetComponent& kind, const Row&, const SettingIO& io, int parent, int32_t tag) -> int
                {
                    if (!kind.mSnippetAsset.Valid())
                    {
                        return -1;
                    }
                    const char* path = kind.mSnippetAsset->GetPath();
                    return io.archive->Add(tag, parent, path, std::strlen(path) + 1, true);
                })
            .Reads(
                [](SnippetComponent& kind, const Row&, const SettingIO& io, int index)
                {
                    // Nothing is loaded for an entry whose payload does not hold the source identifier.
                    uint64_t identifier = 0;
                    std::string path;
                    if (!io.archive->ReadValue(io.entry, identifier) || index < 0 ||
                        io.archive->GetLength(index) == 0 || !io.archive->ReadString(index, path))
                    {
                        return;
                    }
                    const Handle<AppRoot> root = AppRoot::GetInstance(kind.GetPool());
                    const Handle<AssetDatabase> database =
                        root.Valid() ? root->GetAssetDatabase() : Handle<AssetDatabase>();
                    if (database.Valid())
                    {
                        kind.mSnippetAsset =
                            database->LoadAsset<SnippetAsset>(NormalizeSnippetPath(path).c_str(), true);
                    }
                }),
    };
    static const SettingTable<SnippetComponent> table(
        ComponentFacts(static_cast<int32_t>(kTypeIdentifier), nullptr, nullptr, SettingEntryForm::Payload), rows);
    return table;
}

void SnippetComponent::Shutdown()
{
    mSnippetAsset.Clear();
    ComponentKind::Shutdown();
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
