// One parsed script command and the owned collection of them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quillmark {

class TVlOracleScript;

// Command kind codes: 1..999 SQL*Plus, 1000 anonymous PL/SQL, 1001..1999
// stored PL/SQL, 2000..2999 SQL. 0 only exists while a command is pending.
enum TCommandKind : int32_t {
    ckNone = 0,
    ckSet = 1,
    ckShow = 2,
    ckDescribe = 3,
    ckConnect = 4,
    ckRunScript = 5,
    ckExecute = 6,
    ckDisconnect = 7,
    ckPassword = 8,
    ckSpool = 9,
    ckDefine = 10,
    ckUndefine = 11,
    ckPrompt = 12,
    ckExtract = 13,
    ckLob = 14,
    ckVariable = 15,
    ckPrint = 16,
    ckRemark = 17,
    ckWhenever = 18,
    ckExit = 19,
    ckStart = 20,
    ckAccept = 21,
    ckColumn = 22,
    ckHost = 23,
    // SQL*Plus commands that mean nothing here: skipped with a note.
    ckSqlPlusOther = 24,
    ckAnonymousBlock = 1000,
    ckCreateFunction = 1001,
    ckCreateLibrary = 1002,
    ckCreatePackage = 1003,
    ckCreateProcedure = 1004,
    ckCreateTrigger = 1005,
    ckCreateType = 1006,
    ckSql = 2000,
    ckSelect = 2001,
    ckInsert = 2002,
    ckUpdate = 2003,
    ckDelete = 2004,
    ckAlterCode = 2101,
    ckAlterTable = 2102,
    ckAlterMViewLog = 2103,
    ckAlterMView = 2104,
    ckCreateView = 2201,
    ckCreateTable = 2202,
    ckCreateSequence = 2203,
    ckCreateMViewLog = 2204,
    ckCreateMView = 2205,
    ckDropObject = 2301,
    ckDropTable = 2302,
};

inline bool IsSqlPlusKind(int32_t kind) {
    return kind >= 1 && kind <= 999;
}
inline bool IsPlSqlKind(int32_t kind) {
    return kind >= 1000 && kind <= 1999;
}
inline bool IsSqlKind(int32_t kind) {
    return kind >= 2000 && kind <= 2999;
}

enum TCommandStatus : uint8_t {
    csOk = 0,
    csOracleError = 1,
    csCompiledWithErrors = 2,
    // The run stopped before it came to the command (a break, EXIT, WHENEVER).
    csNotRun = 3,
};

class TVlOracleCommand {
public:
    int32_t Kind = ckNone;
    std::string Caption;
    std::string Text;
    std::string QualifiedName;
    TVlOracleScript* OwnerScript = nullptr;
    std::string SourceText;
    int32_t StartLine = -1;
    TCommandStatus Status = csOk;

    // Part of QualifiedName before its first "." (empty without a ".").
    std::string ObjectOwner() const;
    // Part of QualifiedName after its first "." (all of it without a ".").
    std::string ObjectName() const;
};

class TVlOracleCommands {
public:
    explicit TVlOracleCommands(TVlOracleScript* owner) : owner_(owner) {}

    // The new command stays where it is until Clear.
    TVlOracleCommand& Add();
    TVlOracleCommand& Items(std::size_t index) { return *Find(index); }
    const TVlOracleCommand& Items(std::size_t index) const { return *Find(index); }
    std::size_t Count() const { return count_; }
    void Clear();
    TVlOracleScript* Owner() const { return owner_; }

private:
    // The commands are kept in blocks: a long script allocates one block for
    // many commands rather than one object for each, and no command moves
    // when more are added.
    static constexpr std::size_t kBlockSize = 64;
    using TBlock = std::array<TVlOracleCommand, kBlockSize>;

    // The command at Index; throws std::out_of_range past the last one.
    TVlOracleCommand* Find(std::size_t index) const {
        if (index >= count_) {
            ThrowIndexError(index);
        }
        return &(*blocks_[index / kBlockSize])[index % kBlockSize];
    }
    [[noreturn]] void ThrowIndexError(std::size_t index) const;

    TVlOracleScript* owner_;
    std::vector<std::unique_ptr<TBlock>> blocks_;
    std::size_t count_ = 0;
};

}  // namespace quillmark
