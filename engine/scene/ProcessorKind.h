#pragma once

#include "engine/scene/ComponentProcessor.h"

#include <cstddef>
#include <cstdint>

namespace Tvr
{
// A processor's name as a template argument.
template <size_t N> struct ProcessorName
{
    constexpr ProcessorName(const char (&text)[N])
    {
        for (size_t i = 0; i < N; ++i)
        {
            letters[i] = text[i];
        }
    }

    char letters[N];
};

// The phases by a name that a processor's base clause can use before the class scope opens.
using ProcessorPhase = ComponentProcessor::ProcessPhase;

// What every processor kind states in the same form: the component type it serves (kNoComponentType for
// none), its name in the roster and the phase it runs in. A kind derives as
// `class TagProcessor : public ProcessorKind<MakeTypeID("TAGS"), "TagProcessor", ProcessorPhase::Phase1>`
// and writes only its behaviour (and GetPhasePriority where it must run before or after others of its phase).
template <uint32_t Type, ProcessorName Name, ProcessorPhase Phase = ProcessorPhase::Phase2>
class ProcessorKind : public ComponentProcessor
{
public:
    ProcessPhase GetProcessPhase() const override { return Phase; }
    uint32_t GetTypeIdentifier() const override { return Type; }
    const char* GetName() const override { return Name.letters; }
};
} // namespace Tvr
