#include "editor/panes/InspectorPane.h"

int32_t InspectorPane::sObjectChosenFrame = -1;

InspectorPane::InspectorPane() : Pane(PaneId("INSP"), "Inspector") {}
