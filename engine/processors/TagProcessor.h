#pragma once

#include "engine/scene/ProcessorKind.h"

#include <cstdint>

namespace Tvr
{
// Its pairs index the tagged objects for the scene's look-ups by component kind.
class TagProcessor : public ProcessorKind<MakeTypeID("TAGS"), "TagProcessor", ProcessorPhase::Phase1>
{
public:
    void Process() override;
};
} // namespace Tvr
