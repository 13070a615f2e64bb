// The script engine component: holds the script text and its parsed commands.
#pragma once

#include "engine/ScriptParser.h"
#include "engine/TextLines.h"
#include "engine/VlOracleCommand.h"

namespace quillmark {

class TVlOracleScript {
public:
    TVlOracleScript();
    TVlOracleScript(const TVlOracleScript&) = delete;
    TVlOracleScript& operator=(const TVlOracleScript&) = delete;
    virtual ~TVlOracleScript() = default;

    // The script text. Assigning copies the lines and parses them.
    const TStringList& Lines() const { return lines_; }
    void SetLines(TStringList lines);

    TVlOracleCommands& Commands() { return commands_; }
    const TVlOracleCommands& Commands() const { return commands_; }

    // Rebuilds Commands from Lines.
    void Parse();

private:
    TStringList lines_;
    TVlOracleCommands commands_;
    TScriptParser parser_;
};

}  // namespace quillmark
