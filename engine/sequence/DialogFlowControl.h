#pragma once

#include <cstdint>

namespace Tvr
{
// What Control Dialog steers on a dialog flow. The dialog flow component implements it; the action
// reaches a dialog through this interface on the object's "DGFL" component.
class DialogFlowControl
{
public:
    virtual ~DialogFlowControl() = default;
    // Jumps to the target label of that choice of the current block; ignored outside its choices.
    virtual void SelectBranchOption(int32_t index) = 0;
    // Null jumps to the first block.
    virtual void JumpToLabel(const char* label) = 0;
    virtual void SetRunning(bool running) = 0;
};
} // namespace Tvr
