#include "platform/fennix/model/EntGroup.h"

#include "platform/fennix/model/EntityFactory.h"

REGISTER_ENTITY_KIND(CEntGroup, ENT_GROUP)
