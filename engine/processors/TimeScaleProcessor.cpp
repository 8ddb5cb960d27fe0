#include "engine/processors/TimeScaleProcessor.h"

#include "engine/scene/ComponentInterfaces.h"
#include "engine/scene/GameObject.h"

namespace Tvr
{
void TimeScaleProcessor::Process()
{
    // Every frame and without an enabled test, so that a changed field or a disabled object still gets
    // its clock before anything later in the frame looks it up.
    const int32_t count = static_cast<int32_t>(GetPairCount());
    if (count < 1)
    {
        return;
    }
    for (const ComponentPair& pair : GetPairs())
    {
        const TimeScaleClock* clock = dynamic_cast<const TimeScaleClock*>(pair.first.Get());
        if (clock != nullptr && pair.second.Valid())
        {
            pair.second->SetClockIdentifier(clock->GetClockIdentifier());
        }
    }
}
} // namespace Tvr
