#pragma once

#include "engine/components/ComponentFields.h"
#include "engine/components/GameComponentKind.h"
#include "engine/scene/ComponentInterfaces.h"

#include <cstdint>

namespace Tvr
{
// Puts its object on one of the project's clocks; the time-scale processor copies the clock into the
// object every frame.
class TimeScaleComponent : public GameComponentKind<TimeScaleComponent, MakeTypeID("TIME")>, public TimeScaleClock
{
public:
    TimeScaleComponent();
    static constexpr uint32_t kTypeIdentifier = TimeScaleClock::kTypeIdentifier;

    void Init() override;
    void Shutdown() override;

    uint64_t GetClockIdentifier() const override { return mClock; }
    void SetClockIdentifier(uint64_t clock) { mClock = clock; }

    FieldInstance* GetInfo(bool duplicate) override;
    // An index outside the project's clocks picks the first; no clocks at all give clock 0.
    void UpdateInfo(const FieldInstance* fields) override;
    // Offers the project's clocks by name, or the single option "None" when it has none.
    const StructDescription* Describe() override;
    int Serialize(Handle<Archive> archive, int parent, bool forPlay) const override;
    void Deserialize(Handle<Archive> archive, int entry) override;

private:
    uint64_t mClock = 0;
    ComponentFields mFields;
};
} // namespace Tvr
