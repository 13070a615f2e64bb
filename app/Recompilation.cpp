#include "app/Recompilation.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "app/DataModuleSql.h"
#include "app/MainUi.h"
#include "base/Cp1251.h"
#include "oracle/OracleError.h"
#include "oracle/OracleQuery.h"

namespace quillmark {

namespace {

enum TListingColumn : int { lcOwner = 0, lcName = 1, lcType = 2 };

std::string QuotedName(const std::string& name) {
    if (name.empty() || name.find_first_of("\"\r\n") != std::string::npos) {
        throw std::invalid_argument("Недопустимое имя объекта: "_cp + name);
    }
    return "\"" + name + "\"";
}

void CheckObjectType(const std::string& type) {
    const bool valid = !type.empty() && std::all_of(type.begin(), type.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == ' ';
    });
    if (!valid) {
        throw std::invalid_argument("Недопустимый тип объекта: "_cp + type);
    }
}

// Ends the compile state however the loop is left.
class TCompilingScope {
public:
    explicit TCompilingScope(std::function<void(bool)> set) : set_(std::move(set)) { set_(true); }
    TCompilingScope(const TCompilingScope&) = delete;
    TCompilingScope& operator=(const TCompilingScope&) = delete;
    ~TCompilingScope() { set_(false); }

private:
    std::function<void(bool)> set_;
};

}  // namespace

std::string_view CompileTypeText(int compileType) {
    static constexpr std::array<std::string_view, kCompileTypeCount> texts = {
        "ALTER ... COMPILE", "DBMS_UTILITY.COMPILE_SCHEMA", "UTL_RECOMP.RECOMP_SERIAL"};
    if (compileType < 0 || compileType >= kCompileTypeCount) {
        throw std::out_of_range("No compile type " + std::to_string(compileType));
    }
    return texts[static_cast<std::size_t>(compileType)];
}

std::string ObjectCompileStatement(const std::string& owner, const std::string& name,
                                   const std::string& type) {
    const std::string object = QuotedName(owner) + "." + QuotedName(name);
    if (type == "PACKAGE BODY") {
        return "ALTER PACKAGE " + object + " COMPILE BODY";
    }
    if (type == "TYPE BODY") {
        return "ALTER TYPE " + object + " COMPILE BODY";
    }
    CheckObjectType(type);
    return "ALTER " + type + " " + object + " COMPILE";
}

std::string ObjectCompileStatusText(const std::string& owner, const std::string& name,
                                    const std::string& type) {
    return "Компилируется объект: "_cp + type + " " + owner + "." + name + " ...";
}

std::string SchemaCompileStatusText(const std::string& owner) {
    return "Компилируется схема: "_cp + owner + " ...";
}

TRecompilation::TRecompilation(TOracleQuery& listing, TOracleQuery& compile, TMainUi& ui)
    : listing_(listing), compile_(compile), ui_(ui) {
    compile_.SetThreaded(true);
    compile_.BeforeQuery = [this](TOracleStatement&) { PostStatusText(); };
    SetCompileType(kDefaultCompileType);
}

TRecompilation::~TRecompilation() {
    compile_.BreakThread();
    compile_.BeforeQuery = nullptr;
}

void TRecompilation::SetCompileType(int compileType) {
    CompileTypeText(compileType);
    chosenType_ = compileType;
    if (!compiling_) {
        Prepare(compileType);
    }
}

void TRecompilation::Prepare(int compileType) {
    switch (compileType) {
        case ctAlterCompile:
            listing_.SetSQL(dmsql::kInvalidObjectsToCompile);
            compile_.Variables().Clear();
            break;
        case ctCompileSchema:
            listing_.SetSQL(dmsql::kSchemasToCompile);
            compile_.Variables().Clear();
            compile_.SetSQL(dmsql::kCompileSchema);
            compile_.Variables().Declare(dmsql::kCompileSchemaOwner, vtString);
            break;
        default:
            compile_.Variables().Clear();
            compile_.SetSQL(dmsql::kRecompSerial);
            break;
    }
    compileType_ = compileType;
}

void TRecompilation::Compile() {
    if (compiling_) {
        return;
    }
    ui_.SetStatusText("Компиляция..."_cp);
    TCompilingScope scope([this](bool compiling) { SetCompiling(compiling); });
    break_ = false;
    if (compileType_ == ctRecompSerial) {
        StartStatement();
        WaitForStatement();
    } else {
        listing_.Execute();
        while (!listing_.Eof() && !break_) {
            try {
                if (compileType_ == ctAlterCompile) {
                    compile_.SetSQL(ObjectCompileStatement(listing_.Field(lcOwner).AsText(),
                                                           listing_.Field(lcName).AsText(),
                                                           listing_.Field(lcType).AsText()));
                } else {
                    compile_.Variables().Set(dmsql::kCompileSchemaOwner,
                                             listing_.Field(lcOwner).AsText());
                }
                StartStatement();
            } catch (const std::invalid_argument& error) {
                ui_.ShowMessage(error.what());
            }
            WaitForStatement();
            listing_.Next();
        }
        listing_.Close();
    }
    ui_.SetStatusText(break_ ? "Компиляция прервана"_cp : "Компиляция окончена"_cp);
}

void TRecompilation::Break() {
    if (!compiling_) {
        return;
    }
    compile_.BreakThread();
    break_ = true;
}

void TRecompilation::StartStatement() {
    try {
        compile_.Execute();
    } catch (const EOracleError& error) {
        ui_.ShowMessage(error.what());
    }
}

void TRecompilation::WaitForStatement() {
    while (compile_.ThreadIsRunning()) {
        DeliverStatusText();
        ui_.ProcessEvents();
    }
    compile_.WaitForThread();
    DeliverStatusText();
}

void TRecompilation::PostStatusText() {
    std::string text;
    if (compileType_ == ctAlterCompile) {
        text = ObjectCompileStatusText(listing_.Field(lcOwner).AsText(),
                                       listing_.Field(lcName).AsText(),
                                       listing_.Field(lcType).AsText());
    } else if (compileType_ == ctCompileSchema) {
        text = SchemaCompileStatusText(listing_.Field(lcOwner).AsText());
    } else {
        return;
    }
    std::lock_guard lock(statusMutex_);
    pendingStatus_ = std::move(text);
}

void TRecompilation::DeliverStatusText() {
    std::optional<std::string> text;
    {
        std::lock_guard lock(statusMutex_);
        text.swap(pendingStatus_);
    }
    if (text) {
        ui_.SetStatusText(*text);
    }
}

void TRecompilation::SetCompiling(bool compiling) {
    compiling_ = compiling;
    if (!compiling && chosenType_ != compileType_) {
        Prepare(chosenType_);
    }
    ui_.Changed(TMainView::CompileActions);
}

}  // namespace quillmark
