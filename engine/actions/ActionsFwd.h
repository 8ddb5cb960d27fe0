#pragma once
// Visual-scripting actions.
//   Action                       one step of a sequence: Run, Update, Blocking, Complete
//   ActionSequence               an ordered list of actions run as one script
//   ActionMonitor                the running action sequences of one instance and their contexts
//   ActionKinds                  the table of the 59 kinds (names, categories, blocking modes)
//   WaitAction, WaitForClickAction, SetClockAction, DebugBreakAction, NotesAction

namespace Tvr
{
class Action;
class ActionSequence;
class ActionMonitor;
class WaitAction;
class WaitForClickAction;
class SetClockAction;
class DebugBreakAction;
class NotesAction;
struct ActionDescription;
struct ActionList;
} // namespace Tvr
