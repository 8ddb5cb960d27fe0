#pragma once

#include "engine/core/ObjectTracker.h"
#include "engine/scene/GameComponent.h"

#include <cstdint>

namespace Tvr
{
// What every component kind has in the same form: its type identifier (kTypeIdentifier, which
// GameObject's component templates compare, and GetTypeIdentifier) and the type map's factory. A kind
// derives as `class ButtonComponent : public GameComponentKind<ButtonComponent, MakeTypeID("BUTN")>` and
// declares only what it changes.
template <class Kind, int Type> class GameComponentKind : public GameComponent
{
public:
    static constexpr uint32_t kTypeIdentifier = static_cast<uint32_t>(Type);

    // Creates the kind in the pool, tracked and initialised, for the type map.
    static Object* Factory(int pool) { return ObjectTracker::CreateObject<Kind>(pool); }

    uint32_t GetTypeIdentifier() const override { return kTypeIdentifier; }
};
} // namespace Tvr
