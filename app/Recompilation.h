// Recompilation of invalid objects by one of three methods. Each compile
// statement runs on the compile query's own thread; the main thread waits
// for it while the front end processes its events, so that the compile can
// be interrupted.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace quillmark {

class TMainUi;
class TOracleQuery;

// The compile types, in the order of the box "Вид компиляции".
enum TCompileType : int {
    ctAlterCompile = 0,   // one ALTER ... COMPILE per invalid object
    ctCompileSchema = 1,  // DBMS_UTILITY.COMPILE_SCHEMA per schema with invalid objects
    ctRecompSerial = 2,   // UTL_RECOMP.RECOMP_SERIAL once
};
inline constexpr int kCompileTypeCount = 3;
// The box's initial choice.
inline constexpr TCompileType kDefaultCompileType = ctRecompSerial;

// "ALTER ... COMPILE", "DBMS_UTILITY.COMPILE_SCHEMA", "UTL_RECOMP.RECOMP_SERIAL";
// raises std::out_of_range for any other index.
std::string_view CompileTypeText(int compileType);

// The statement that compiles one object: "ALTER PACKAGE o.n COMPILE BODY"
// for a package body, "ALTER TYPE o.n COMPILE BODY" for a type body, else
// "ALTER " type " o.n COMPILE", with owner and name in double quotes so that
// they are taken exactly as the dictionary holds them. Raises
// std::invalid_argument for a name holding a double quote or a line break,
// or a type that is not made of letters and blanks.
std::string ObjectCompileStatement(const std::string& owner, const std::string& name,
                                   const std::string& type);

// "Компилируется объект: " type " " owner "." name " ...".
std::string ObjectCompileStatusText(const std::string& owner, const std::string& name,
                                    const std::string& type);
// "Компилируется схема: " owner " ...".
std::string SchemaCompileStatusText(const std::string& owner);

class TRecompilation {
public:
    // Listing is Query (what to compile), Compile is oqCompile (threaded).
    TRecompilation(TOracleQuery& listing, TOracleQuery& compile, TMainUi& ui);
    TRecompilation(const TRecompilation&) = delete;
    TRecompilation& operator=(const TRecompilation&) = delete;
    ~TRecompilation();

    // The type chosen last.
    int CompileType() const { return chosenType_; }
    // Prepares the listing and the compile query for a type (the selection
    // in "Вид компиляции"); raises std::out_of_range for any other index.
    // While a compile runs, the queries it uses stay as they are and the new
    // type is prepared when it ends.
    void SetCompileType(int compileType);

    // Between the start and the end of Compile.
    bool Compiling() const { return compiling_; }

    // Compiles by the current type: "Компиляция..." first; then each listed
    // object or owner, or the one recompile block, on the compile query's
    // thread, waiting for each; "Компиляция окончена", or "Компиляция
    // прервана" after Break. A database error raised while a statement is
    // started is shown in a plain message box and the next one follows;
    // errors of the statements themselves show in the invalid objects
    // afterwards. Does nothing while a compile runs.
    void Compile();

    // Interrupts the running statement (returns when the thread is idle) and
    // lets no further statement start. Does nothing when no compile runs.
    void Break();

private:
    void StartStatement();
    void WaitForStatement();
    // Runs on the compile thread: the status text of the starting statement.
    void PostStatusText();
    void DeliverStatusText();
    void SetCompiling(bool compiling);
    void Prepare(int compileType);

    TOracleQuery& listing_;
    TOracleQuery& compile_;
    TMainUi& ui_;
    // The type the queries are prepared for, and the type chosen last.
    int compileType_ = kDefaultCompileType;
    int chosenType_ = kDefaultCompileType;
    bool compiling_ = false;
    std::atomic<bool> break_ = false;
    // The status text the compile thread left for the main thread.
    std::mutex statusMutex_;
    std::optional<std::string> pendingStatus_;
};

}  // namespace quillmark
