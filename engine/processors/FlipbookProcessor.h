#pragma once

#include "engine/scene/ProcessorKind.h"

#include <cstdint>
#include <map>

namespace Tvr
{
// Plays flipbooks and hands their frames to the objects' image components. A flipbook whose object is
// disabled is paused and picks up where it was when the object returns; in the editor a flipbook plays
// only while its object is selected.
class FlipbookProcessor : public ProcessorKind<MakeTypeID("FLIP"), "FlipbookProcessor">
{
public:
    void Process() override;

    // Flipbooks paused because their object is disabled, by component identifier: whether each was playing.
    const std::map<uint64_t, bool>& GetDisabledFlipbooks() const { return mDisabled; }

private:
    std::map<uint64_t, bool> mDisabled;
};
} // namespace Tvr
