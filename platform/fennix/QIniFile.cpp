#include "platform/fennix/QIniFile.h"
