#pragma once

#include "engine/data/ValueReference.h"
#include "engine/sequence/ActionKind.h"

#include <cstdint>

namespace Tvr
{
// Plans a route for a character through a navigation space and writes it as the points of a path object,
// giving the character a navigation component for it when it has none. Moving along the path is left to
// Follow Path or a follow-path component.
class CreateNavigationPathAction : public ActionKind<CreateNavigationPathAction, MakeTypeID("NAVA")>
{
public:
    static const SettingTable<CreateNavigationPathAction>& Settings();

    void Run() override;

    Handle<StringObject> GetSummary() override;

    const Handle<GameObjectReference>& GetCharacter() const { return mCharacter; }
    const Handle<GameObjectReference>& GetSpace() const { return mSpace; }
    const Handle<GameObjectReference>& GetPath() const { return mPath; }
    ValueReference& GetTargetX() { return mTargetX; }
    ValueReference& GetTargetY() { return mTargetY; }
    ValueReference& GetRadius() { return mRadius; }
    void SetStayAwayFromWalls(bool stay) { mStayAwayFromWalls = stay ? 1 : 0; }

private:
    Handle<GameObjectReference> mCharacter;
    Handle<GameObjectReference> mSpace;
    Handle<GameObjectReference> mPath;
    ValueReference mTargetX;
    ValueReference mTargetY;
    ValueReference mRadius;
    uint8_t mStayAwayFromWalls = 0;
};
} // namespace Tvr
