#pragma once
// Visual-scripting actions.
//   ActionKinds                  the table of the 59 kinds (names, categories, blocking modes)
//   WaitAction, WaitForClickAction, SetClockAction, DebugBreakAction, NotesAction

namespace Tvr
{
class WaitAction;
class WaitForClickAction;
class SetClockAction;
class DebugBreakAction;
class NotesAction;
} // namespace Tvr
