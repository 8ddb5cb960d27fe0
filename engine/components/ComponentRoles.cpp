/*
 * Passes a tint or an opacity to an object's components that implement TintTarget, found by
 * dynamic_cast so that no component kind is named here. One walk serves the setters and the
 * getter: the visitor's result says whether to go on, so the setters return true to reach every
 * target and the getter returns false to stop at the first.
 */
#include "engine/components/ComponentRoles.h"

#include "engine/scene/GameObject.h"

namespace Tvr
{
namespace
{
template <class Visit> void ForEachTintTarget(const Handle<GameObject>& object, Visit visit)
{
    if (!object.Valid())
    {
        return;
    }
    // An invalid handle in the list counts as no target and is passed over.
    for (const Handle<GameComponent>& component : object->GetComponentList())
    {
        if (TintTarget* target = component.Valid() ? dynamic_cast<TintTarget*>(component.Get()) : nullptr)
        {
            if (!visit(*target))
            {
                return;
            }
        }
    }
}
} // namespace

void SetTintColor(const Handle<GameObject>& object, const Color& color)
{
    ForEachTintTarget(object,
                      [&color](TintTarget& target)
                      {
                          target.SetTintColor(color);
                          return true;
                      });
}

void SetOpacity(const Handle<GameObject>& object, float opacity)
{
    ForEachTintTarget(object,
                      [opacity](TintTarget& target)
                      {
                          target.SetOpacity(opacity);
                          return true;
                      });
}

Color GetTintColor(const Handle<GameObject>& object)
{
    Color color = Color::WHITE;
    ForEachTintTarget(object,
                      [&color](TintTarget& target)
                      {
                          color = target.GetTintColor();
                          return false;
                      });
    return color;
}
} // namespace Tvr
