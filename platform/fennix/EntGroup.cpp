#include "platform/fennix/EntGroup.h"

#include "platform/fennix/EntityFactory.h"

REGISTER_ENTITY_KIND(CEntGroup, ENT_GROUP)
