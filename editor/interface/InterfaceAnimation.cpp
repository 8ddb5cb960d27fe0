// Editing sprite animations and making flipbooks.
#include "editor/interface/EditorInterface.h"
