#pragma once
// What component and action kinds share, below both.
//   Action                       one step of a sequence: Run, Update, Blocking, Complete
//   ActionSequence               an ordered list of actions run as one script
//   ActionMonitor                the running action sequences of one instance and their contexts
//   ActionValues                 small conversions, lookups and archive readers the kinds share
//   DialogFlowControl, TextBoxControl   what actions steer on a dialog flow and a text box

namespace Tvr
{
class Action;
class ActionSequence;
class ActionMonitor;
class DialogFlowControl;
class TextBoxControl;
struct ActionDescription;
struct ActionList;
} // namespace Tvr
