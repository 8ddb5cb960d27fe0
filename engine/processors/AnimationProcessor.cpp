#include "engine/processors/AnimationProcessor.h"

#include "engine/components/AnimationComponent.h"
#include "engine/components/ComponentRoles.h"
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
    if (count < 1)
    {
        return;
    }
    const int pool = GetPool();
    std::vector<std::pair<Handle<AnimationComponent>, Handle<GameObject>>> finished;
    for (int i = 0; i < count && i < GetPairCount(); ++i)
    {
        const ComponentPair pair = componentPairs[static_cast<size_t>(i)];
        const Handle<AnimationComponent> animation(ComponentAs<AnimationComponent>(pair.first));
        const Handle<GameObject>& object = pair.second;
        if (!animation.Valid() || !object.Valid())
        {
            continue;
        }
        AnimationComponent& c = *animation.Get();
        const bool enabled = object->GetEnabled();
        if ((enabled || c.GetAnimateWhenDisabled()) && c.Playing() && !c.Paused())
        {
            c.Advance(GetObjectClockDelta(*object.Get(), pool));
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
                ApplyToObject(c, object);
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
            finished.emplace_back(animation, object);
        }
    }
    // Removal unregisters the component from this list, so it waits until the walk is over.
    for (const auto& [animation, object] : finished)
    {
        object->RemoveComponent(Handle<GameComponent>(animation.Get()));
    }
}
} // namespace Tvr
