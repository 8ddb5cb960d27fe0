#pragma once

#include "engine/components/ComponentKind.h"
#include "engine/scene/ComponentInterfaces.h"

#include <cstdint>

namespace Tvr
{
// Puts its object on one of the project's clocks; the time-scale processor copies the clock into the
// object every frame.
class TimeScaleComponent : public ComponentKind<TimeScaleComponent, MakeTypeID("TIME")>, public TimeScaleClock
{
public:
    static constexpr uint32_t kTypeIdentifier = TimeScaleClock::kTypeIdentifier;

    // The clock field: an index outside the project's clocks picks the first; no clocks at all give clock 0.
    static const SettingTable<TimeScaleComponent>& Settings();

    uint64_t GetClockIdentifier() const override { return mClock; }
    void SetClockIdentifier(uint64_t clock) { mClock = clock; }

    // Offers the project's clocks by name, or the single option "None" when it has none.
    const StructDescription* Describe() override;

private:
    uint64_t mClock = 0;
};
} // namespace Tvr
