#pragma once

#include "engine/core/Object.h"

#include <cstdint>

namespace Tvr
{
// Something that happened, delivered through the EventManager to the receivers subscribed under its
// identifier. The identifier is either a four-character code in the low 32 bits for a kind of event, or
// the unique identifier of the object the event is about; 0 means the watched object is gone.
class Event : public Object
{
public:
    ~Event() override;

    virtual uint64_t GetEventIdentifier() const = 0;
};

// The 64-bit event identifier of a kind of event: MakeEventID("SCET") holds 'SCET' in the low 32 bits.
constexpr uint64_t MakeEventID(const char (&letters)[5])
{
    return static_cast<uint64_t>(static_cast<uint32_t>(MakeTypeID(letters)));
}
} // namespace Tvr
