#pragma once

#include "engine/components/ComponentKind.h"
#include "engine/core/Vector2.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"

#include <cstdint>
#include <vector>

namespace Tvr
{
// A character's running navigation request: the space to walk, the object whose path ('PTHC') receives
// the route, the target and the character's radius. The route is planned into the path object's path and
// walked by the character's follow-path component ('FOPA'), which a new route rewinds when it is playing;
// the navigation processor plans again when the space is rebuilt and removes the component once the
// character stands at the route's end. Nothing of the request is saved: an archive holds the bare
// component.
class NavigationComponent : public ComponentKind<NavigationComponent, MakeTypeID("NVCH")>
{
public:
    static const SettingTable<NavigationComponent>& Settings();
    void Init() override;

    void SetRequest(const Handle<GameObject>& spaceObject, const Handle<GameObject>& pathObject, const Vector2& target,
                    float radius, bool stayAwayFromWalls);
    // Plans from the character's position. A space with no place for the character logs and gives the
    // two-point route (start, start). Nothing without the space's or the path's component.
    void CreatePath(const Handle<GameObject>& character);
    void RebuildPathIfSpaceChanged(const Handle<GameObject>& character);
    // Within 0.01 stage units of the route's end.
    bool Arrived(const Handle<GameObject>& character) const;

    const Vector2& GetTarget() const { return mTarget; }
    const Vector2& GetDestination() const { return mDestination; }
    uint32_t GetSpaceVersion() const { return mSpaceVersion; }

    static constexpr float kArrivalDistanceSquared = 0.0001f;

private:
    Handle<GameObjectReference> mSpace;
    Handle<GameObjectReference> mPathObject;
    Vector2 mTarget;
    Vector2 mDestination;
    float mRadius = 0.0f;
    bool mStayAwayFromWalls = false;
    uint32_t mSpaceVersion = 0;
};
} // namespace Tvr
