#pragma once
// Visual-scripting actions.
//   ActionMonitor                the running action sequences of one instance

namespace Tvr
{
class ActionMonitor;
} // namespace Tvr
