#pragma once

// The undo scope now lives with the data manager; kept for the node files that still include it here.
#include "platform/fennix/UndoScope.h"
