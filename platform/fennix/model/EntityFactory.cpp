#include "platform/fennix/model/EntityFactory.h"

#include "platform/fennix/model/Entity.h"
#include "platform/fennix/records/RecordReader.h"

#include <unordered_map>

namespace {
std::unordered_map<int, ENTITYCREATOR>& Creators()
{
    static std::unordered_map<int, ENTITYCREATOR> map;
    return map;
}
}

int CEntityFactory::Register(int type, ENTITYCREATOR create)
{
    if (!create)
        return 0;
    return Creators().emplace(type, create).second ? 1 : 0;
}

bool CEntityFactory::IsRegistered(int type)
{
    return Creators().count(type) != 0;
}

CEntity* CEntityFactory::Create(int type)
{
    auto it = Creators().find(type);
    return it == Creators().end() ? nullptr : it->second();
}

namespace {
// Nesting of entity records being read; a file nesting deeper is damaged, not a reason to
// exhaust the stack.
constexpr int MAX_READ_DEPTH = 200;
thread_local int t_readDepth = 0;
thread_local int t_readChecks = 0;

struct DepthGuard
{
    DepthGuard() { ++t_readDepth; }
    ~DepthGuard() { --t_readDepth; }
};
} // namespace

CReadCheckScope::CReadCheckScope()
{
    ++t_readChecks;
}

CReadCheckScope::~CReadCheckScope()
{
    --t_readChecks;
}

bool CReadCheckScope::IsActive()
{
    return t_readChecks > 0;
}

CEntity* gf_ReadEntity(CRecordReader& r, int* result)
{
    DepthGuard guard;
    int dummy;
    int& res = result ? *result : dummy;
    if (r.IsAtEnd()) {
        res = READENT_END;
        return nullptr;
    }
    quint32 tag;
    CRecordReader body;
    if (!r.ReadRecord(tag, body)) {
        res = READENT_DAMAGED;
        return nullptr;
    }
    if (t_readDepth > MAX_READ_DEPTH) {
        res = READENT_DAMAGED;
        return nullptr;
    }
    CEntity* e = CEntityFactory::Create(int(tag));
    if (!e) {
        res = READENT_SKIPPED;
        return nullptr;
    }
    if (!e->Read(body)) {
        delete e;
        res = READENT_DAMAGED;
        return nullptr;
    }
    res = READENT_OK;
    return e;
}
