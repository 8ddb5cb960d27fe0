#include "engine/processors/OutlineProcessor.h"

#include "engine/app/AppRoot.h"
#include "engine/components/OutlineComponent.h"
#include "engine/processors/ProcessorsInternal.h"
#include "engine/render/RenderContext.h"
#include "engine/scene/GameObject.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Tvr
{
namespace
{
constexpr float kDegreesToRadians = 0.017453292f;

} // namespace

void OutlineProcessor::CollectChildLayers(const Handle<GameObject>& object, std::set<int>& layers)
{
    if (!object.Valid())
    {
        return;
    }
    for (const Handle<GameObject>& child : object->GetChildren())
    {
        if (!child.Valid() || !child->GetEnabled())
        {
            continue;
        }
        layers.insert(child->GetLayer());
        CollectChildLayers(child, layers);
    }
}

void OutlineProcessor::Process()
{
    const Handle<AppRoot> root = FindRenderRoot(*this);
    if (!root.Valid())
    {
        return;
    }
    const auto pairCount = static_cast<int32_t>(componentPairs.size());
    RenderContext& context = *root->GetRenderContext().Get();
    const bool player = root->GetMode() == AppRoot::Mode::Player;
    const int pool = GetPool();

    for (int32_t i = 0; i < pairCount && i < static_cast<int32_t>(componentPairs.size()); ++i)
    {
        auto* outline = ComponentAs<OutlineComponent>(componentPairs[i].first);
        const Handle<GameObject> object = componentPairs[i].second;
        if (outline == nullptr || !object.Valid())
        {
            continue;
        }
        const auto width = static_cast<float>(outline->GetWidth().Get(pool));
        const bool outlineOn = width > 0.0f && outline->GetOutline();
        if (!object->GetEnabled() || !(outlineOn || outline->GetDropShadow()))
        {
            continue;
        }
        std::set<int> layers = {object->GetLayer()};
        if (outline->GetIncludeChildren())
        {
            CollectChildLayers(object, layers);
        }
        const uint64_t identifier = outline->GetUniqueID();
        const int lowest = *layers.begin();

        Mesh group = CommandRecord(RenderCommands::Outline, identifier);
        group.textureId = object->GetLayer();
        group.layer = lowest;
        group.tint = outline->GetOutlineColor();
        group.parameters[0] = outlineOn ? width : 0.0f;
        group.ignoreZoom = player && IgnoresZoom(object->GetFlags());
        group.ignorePan = player && IgnoresPan(object->GetFlags());
        group.blendMode = 1;
        context.DrawMesh(group);

        if (outline->GetDropShadow())
        {
            const float angle = static_cast<float>(outline->GetAngle().Get(pool)) * kDegreesToRadians;
            const auto offset = static_cast<float>(outline->GetOffset().Get(pool));
            const auto softness = static_cast<float>(outline->GetSoftness().Get(pool));
            Mesh shadow = CommandRecord(RenderCommands::OutlineShadow, identifier);
            shadow.layer = lowest;
            shadow.tint = outline->GetShadowColor();
            shadow.parameters[0] = std::sin(angle) * offset;
            shadow.parameters[1] = std::cos(angle) * offset;
            shadow.parameters[2] = std::max(softness, 0.0f);
            context.DrawMesh(shadow);
        }
        for (auto layer = std::next(layers.begin()); layer != layers.end(); ++layer)
        {
            Mesh member = CommandRecord(RenderCommands::OutlineLayer, identifier);
            member.layer = *layer;
            context.DrawMesh(member);
        }
    }
}
} // namespace Tvr
