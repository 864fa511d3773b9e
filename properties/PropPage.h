#pragma once

// The page base lives in core/, where the hatch and spiral dialogs of the commands embed pages too.
#include "core/PropPage.h"
