#include "engine/processors/AnimationProcessor.h"

#include "engine/components/AnimationComponent.h"
#include "engine/components/ComponentRoles.h"
#include "engine/core/TimeManager.h"
#include "engine/processors/ProcessorsInternal.h"
#include "engine/scene/GameObject.h"

#include <vector>

namespace Tvr
{
namespace
{
using Target = AnimationComponent::Target;

// World values are turned into the object's own: positions into the parent's space, rotation less the
// inherited part, scale divided by the parent's wherever both components are non-zero.
void ApplyToObject(const AnimationComponent& animation, const Handle<GameObject>& object)
{
    GameObject& o = *object.Get();
    const Target target = animation.GetTarget();
    if (target == Target::TintColor)
    {
        SetTintColor(object, animation.GetColor());
        return;
    }
    const float v = animation.GetValue();
    switch (target)
    {
    case Target::XPosition:
    case Target::YPosition:
    {
        Vector2 world = o.LocalToWorldSpace(Vector2::ZERO);
        (target == Target::XPosition ? world.x : world.y) = v;
        o.SetLocalPosition(o.WorldToLocalSpace(world));
        break;
    }
    case Target::Rotation:
    {
        const Handle<GameObject> parent = o.GetParent();
        o.SetLocalRotation(parent.Valid() && o.GetInheritRotation() ? v - parent->GetRotation() : v);
        break;
    }
    case Target::ScaleX:
    case Target::ScaleY:
    {
        Vector2 scale = o.GetScale();
        (target == Target::ScaleX ? scale.x : scale.y) = v;
        const Handle<GameObject> parent = o.GetParent();
        const Vector2 parentScale = parent.Valid() ? parent->GetScale() : Vector2::ONE;
        if (scale.x != 0.0f && parentScale.x != 0.0f)
        {
            scale.x /= parentScale.x;
        }
        if (scale.y != 0.0f && parentScale.y != 0.0f)
        {
            scale.y /= parentScale.y;
        }
        o.SetLocalScale(scale);
        break;
    }
    case Target::Opacity:
        SetOpacity(object, v);
        break;
    case Target::LocalXPosition:
        o.SetLocalPosition({v, o.GetLocalPosition().y});
        break;
    case Target::LocalYPosition:
        o.SetLocalPosition({o.GetLocalPosition().x, v});
        break;
    case Target::LocalRotation:
        o.SetLocalRotation(v);
        break;
    case Target::LocalScaleX:
        o.SetLocalScale({v, o.GetLocalScale().y});
        break;
    case Target::LocalScaleY:
        o.SetLocalScale({o.GetLocalScale().x, v});
        break;
    default:
        break;
    }
}
} // namespace

void AnimationProcessor::Process()
{
    const int count = GetPairCount();
    const Handle<TimeManager> time = FindTimeManager(GetPool());
    if (count < 1 || !time.Valid())
    {
        return;
    }
    const int pool = GetPool();
    std::vector<std::pair<Handle<GameComponent>, Handle<GameObject>>> finished;
    for (int i = 0; i < count && i < GetPairCount(); ++i)
    {
        // Nothing in the body adds or removes pairs (removal waits for the end of the walk), so the pair
        // is read in place: its handles keep both alive.
        const ComponentPair& pair = componentPairs[static_cast<size_t>(i)];
        AnimationComponent* animation = ComponentAs<AnimationComponent>(pair.first);
        if (animation == nullptr || !pair.second.Valid())
        {
            continue;
        }
        AnimationComponent& c = *animation;
        GameObject& object = *pair.second.Get();
        const bool enabled = object.GetEnabled();
        if ((enabled || c.GetAnimateWhenDisabled()) && c.Playing() && !c.Paused())
        {
            c.Advance(GetObjectClockDelta(object, *time.Get()));
            if (c.GetMode() == AnimationComponent::Mode::Variable)
            {
                // On a copy: a target that holds a plain number changes nothing.
                ValueReference variable = c.GetTargetVariable();
                if (!variable.IsLiteral())
                {
                    variable.Set(c.GetValue(), pool);
                }
            }
            else
            {
                ApplyToObject(c, pair.second);
            }
            if (c.Complete())
            {
                c.Reset();
            }
        }
        else if (!enabled && !c.GetAnimateWhenDisabled() && c.GetRewindWhenDisabled() && c.Playing())
        {
            c.Rewind();
            c.Play();
        }
        if (!c.Playing() && c.GetRemoveWhenFinished())
        {
            finished.emplace_back(Handle<GameComponent>(animation), pair.second);
        }
    }
    // Removal unregisters the component from this list, so it waits until the walk is over.
    for (const auto& [animation, object] : finished)
    {
        object->RemoveComponent(animation);
    }
}
} // namespace Tvr
