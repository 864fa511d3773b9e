#pragma once

#include <QString>

class CCommand;

// Makes the view's command objects by name. A command class registers itself with one
// REGISTER_TOLVEX_COMMAND line in its source file; the view asks for every name of its command
// table and holds the place of a name nobody registered.
typedef CCommand* (*COMMANDCREATOR)();

class CCommandFactory
{
public:
    // Binds a command name to a creator; 0 when the name is taken or the creator is null.
    static int Register(const char* name, COMMANDCREATOR create);
    // A new command object (the caller's), or null when no class registered the name.
    static CCommand* Create(const QString& name);
};

#define TOLVEX_CMD_CONCAT2(a, b) a##b
#define TOLVEX_CMD_CONCAT(a, b) TOLVEX_CMD_CONCAT2(a, b)

// The class is constructed without arguments (name and category are its own). The counter, not
// the line, names the registration: files compiled in one batch may register on the same line.
#define REGISTER_TOLVEX_COMMAND(Name, Class)                                                   \
    namespace {                                                                               \
    [[maybe_unused]] const int TOLVEX_CMD_CONCAT(s_regCmd_, __COUNTER__) =                    \
        CCommandFactory::Register(Name, []() -> CCommand* { return new Class; });              \
    }
