#pragma once
// The clock choice that objects and actions on a project clock share: a string-list field of the project's
// clock names, chosen by index and stored as the chosen clock's identifier.

#include "engine/core/Handle.h"

#include <cstdint>

struct FieldInfo;

namespace Tvr
{
class Project;

// What a clock field offers before a project is there to name its clocks.
extern const char* const kNoClockChoices[1];

// The pool's project; empty without one.
Handle<Project> FindProject(int pool);
// The index of the first clock with the identifier; -1 when none has it.
int FindClockIndex(const Project& project, uint64_t identifier);
// The identifier of the clock at the chosen index; an index out of range chooses the first clock. Needs a
// project with clocks.
uint64_t ChosenClock(const Project& project, int index);
// The index a clock field shows for the clock: its place among the pool's project clocks, 0 when it has none.
int ShownClockIndex(uint64_t clock, int pool);
// Points the field's choices at the pool's clock names; "None" alone without a project or clocks.
void OfferClockChoices(FieldInfo& field, int pool);
} // namespace Tvr
