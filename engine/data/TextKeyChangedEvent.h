#pragma once

#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/StringObject.h"

#include <cstdint>

namespace Tvr
{
// Queued when a text that readers show by key may have changed. An empty key means any text.
class TextKeyChangedEvent : public Event
{
public:
    static constexpr uint64_t kEventIdentifier = MakeEventID("TKCE");

    uint64_t GetEventIdentifier() const override { return kEventIdentifier; }

    Handle<StringObject> mKey;
};
} // namespace Tvr
