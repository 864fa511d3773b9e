#include "core/CommandFactory.h"

#include <map>
#include <string>

namespace {

// Built on first use: registrations run from static initialisers in any order.
std::map<std::string, COMMANDCREATOR>& Creators()
{
    static std::map<std::string, COMMANDCREATOR> s_creators;
    return s_creators;
}

} // namespace

int CCommandFactory::Register(const char* name, COMMANDCREATOR create)
{
    if (!name || !create)
        return 0;
    return Creators().emplace(name, create).second ? 1 : 0;
}

CCommand* CCommandFactory::Create(const QString& name)
{
    const auto it = Creators().find(name.toStdString());
    return it == Creators().end() ? nullptr : it->second();
}
