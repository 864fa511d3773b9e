#pragma once

// Creates entities by type code. Adding a kind: one class and one REGISTER_ENTITY_KIND line in
// its source file.

class CEntity;
class CRecordReader;

typedef CEntity* (*ENTITYCREATOR)();

class CEntityFactory
{
public:
    // Binds a type code to a creator; 0 when the code is taken or the creator is null.
    static int Register(int type, ENTITYCREATOR create);
    static bool IsRegistered(int type);
    // A new empty entity of the kind, or null for an unknown code.
    static CEntity* Create(int type);
};

// Result codes of gf_ReadEntity.
enum ReadEntityResult {
    READENT_OK = 0,
    READENT_SKIPPED = 1,    // a record of an unknown kind: skipped, the reader is past it
    READENT_END = 2,        // no record left
    READENT_DAMAGED = 3,    // the record or its body is damaged
};

// Reads the next entity record: the new entity (the caller's), or null with the reason in
// *result. A damaged body gives null and READENT_DAMAGED; the reader is past the record.
CEntity* gf_ReadEntity(CRecordReader& r, int* result = nullptr);

// While one lives on this thread, entities are read only to learn that they can be: what a kind
// makes from what it read (a fill of its outlines) is left unmade, as nothing will show or mark
// these entities. Whether a record reads does not depend on it.
class CReadCheckScope
{
public:
    CReadCheckScope();
    ~CReadCheckScope();
    CReadCheckScope(const CReadCheckScope&) = delete;
    CReadCheckScope& operator=(const CReadCheckScope&) = delete;
    static bool IsActive();
};

#define REGISTER_ENTITY_KIND(Class, TypeCode)                                          \
    namespace {                                                                       \
    [[maybe_unused]] const int s_reg_##Class = CEntityFactory::Register(int(TypeCode),                 \
                                                       []() -> CEntity* { return new Class; }); \
    }
