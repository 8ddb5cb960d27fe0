/*
 * Gives component kinds without settings their archive form: an entry holding just the type
 * identifier, and a read that takes nothing from it.
 */
#include "engine/scene/GameComponent.h"

#include "engine/core/Archive.h"

namespace Tvr
{
GameComponent::~GameComponent() = default;

int GameComponent::Serialize(Handle<Archive> archive, int parent, bool forPlay) const
{
    if (!archive.Valid())
    {
        return -1;
    }
    const uint32_t type = GetTypeIdentifier();
    return archive->Add(static_cast<int>(type), parent, &type, sizeof(type), true);
}

void GameComponent::Deserialize(Handle<Archive> archive, int entry) {}
} // namespace Tvr
