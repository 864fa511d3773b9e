#pragma once

// A group: a container whose children are marked and moved as one.

#include "platform/fennix/model/Entity.h"

class CEntGroup : public CEntity
{
public:
    CEntGroup() = default;
    explicit CEntGroup(const QString& name) { SetName(name); }
    CEntGroup(const CEntGroup& other) = default;
    CEntGroup& operator=(const CEntGroup& other) = default;

    int GetType() const override { return ENT_GROUP; }
    ENTITY_COPY_IMPL(CEntGroup)
    bool WritesAllOwnData() const override { return true; }
};
