#include "engine/ScriptParser.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "base/ByteWords.h"
#include "base/LineReader.h"
#include "base/VlStrUtils.h"
#include "engine/ScriptText.h"
#include "engine/ScriptWords.h"
#include "engine/SecretMask.h"

namespace quillmark {

namespace {

constexpr std::size_t kCaptionLength = 58;

struct TSqlPlusWord {
    std::string_view word;
    int32_t kind;
};

// Sorted for the look-up: each word names one kind, so the order in which
// they are tried does not matter ("@" is tested apart, before them).
constexpr std::array<TSqlPlusWord, 79> kSqlPlusWords = {{
    {"ACC", ckAccept},
    {"ACCEPT", ckAccept},
    {"APPEND", ckSqlPlusOther},
    {"ARCHIVE", ckSqlPlusOther},
    {"ATTRIBUTE", ckSqlPlusOther},
    {"BRE", ckSqlPlusOther},
    {"BREAK", ckSqlPlusOther},
    {"BTI", ckSqlPlusOther},
    {"BTITLE", ckSqlPlusOther},
    {"CHANGE", ckSqlPlusOther},
    {"CL", ckSqlPlusOther},
    {"CLEAR", ckSqlPlusOther},
    {"COL", ckColumn},
    {"COLUMN", ckColumn},
    {"COMP", ckSqlPlusOther},
    {"COMPUTE", ckSqlPlusOther},
    {"CONN", ckConnect},
    {"CONNECT", ckConnect},
    {"COPY", ckSqlPlusOther},
    {"DEF", ckDefine},
    {"DEFINE", ckDefine},
    {"DEL", ckSqlPlusOther},
    {"DESC", ckDescribe},
    {"DESCRIBE", ckDescribe},
    {"DISC", ckDisconnect},
    {"DISCONNECT", ckDisconnect},
    {"ED", ckSqlPlusOther},
    {"EDIT", ckSqlPlusOther},
    {"EXEC", ckExecute},
    {"EXECUTE", ckExecute},
    {"EXIT", ckExit},
    {"EXTR", ckExtract},
    {"EXTRACT", ckExtract},
    {"GET", ckSqlPlusOther},
    {"HELP", ckSqlPlusOther},
    {"HO", ckHost},
    {"HOST", ckHost},
    {"INPUT", ckSqlPlusOther},
    {"LIST", ckSqlPlusOther},
    {"LOB", ckLob},
    {"ORADEBUG", ckSqlPlusOther},
    {"PASSW", ckPassword},
    {"PASSWORD", ckPassword},
    {"PAU", ckSqlPlusOther},
    {"PAUSE", ckSqlPlusOther},
    {"PRI", ckPrint},
    {"PRINT", ckPrint},
    {"PRO", ckPrompt},
    {"PROMPT", ckPrompt},
    {"QUIT", ckExit},
    {"RECOVER", ckSqlPlusOther},
    {"REM", ckRemark},
    {"REMARK", ckRemark},
    {"REPF", ckSqlPlusOther},
    {"REPFOOTER", ckSqlPlusOther},
    {"REPH", ckSqlPlusOther},
    {"REPHEADER", ckSqlPlusOther},
    {"RUN", ckSqlPlusOther},
    {"SAVE", ckSqlPlusOther},
    {"SET", ckSet},
    {"SHO", ckShow},
    {"SHOW", ckShow},
    {"SHUTDOWN", ckSqlPlusOther},
    {"SPO", ckSpool},
    {"SPOOL", ckSpool},
    {"STA", ckStart},
    {"START", ckStart},
    {"STARTUP", ckSqlPlusOther},
    {"STORE", ckSqlPlusOther},
    {"TIMI", ckSqlPlusOther},
    {"TIMING", ckSqlPlusOther},
    {"TTI", ckSqlPlusOther},
    {"TTITLE", ckSqlPlusOther},
    {"UNDEF", ckUndefine},
    {"UNDEFINE", ckUndefine},
    {"VAR", ckVariable},
    {"VARIABLE", ckVariable},
    {"WHENEVER", ckWhenever},
    {"XQUERY", ckSqlPlusOther},
}};
static_assert(std::is_sorted(kSqlPlusWords.begin(), kSqlPlusWords.end(),
                             [](const TSqlPlusWord& a, const TSqlPlusWord& b) {
                                 return a.word < b.word;
                             }));

constexpr std::array<std::string_view, 5> kSqlSetWords = {"CONSTRAINTS", "CONSTRAINT", "ROLE",
                                                          "TRANSACTION", ""};

// Words that may stand between CREATE [OR REPLACE] and the type word; each
// moves the object name one word on.
constexpr std::array<std::string_view, 13> kCreateModifierWords = {
    "EDITIONABLE", "NONEDITIONABLE", "EDITIONING", "NO",         "FORCE",     "NOFORCE",   "GLOBAL",
    "PRIVATE",     "TEMPORARY",      "SHARDED",    "DUPLICATED", "IMMUTABLE", "BLOCKCHAIN"};

bool IsCreateModifier(std::string_view word) {
    return std::find(kCreateModifierWords.begin(), kCreateModifierWords.end(), word) !=
           kCreateModifierWords.end();
}

// A SQL*Plus line ending in a blank and "-" goes on on the next line.
bool EndsWithContinuation(std::string_view line) {
    return line.size() >= 2 && line.ends_with(" -");
}

constexpr std::array<std::string_view, 6> kStoredUnitWords = {"FUNCTION",  "LIBRARY", "PACKAGE",
                                                              "PROCEDURE", "TRIGGER", "TYPE"};

// The terminator lists, made once (one guard for all of them, as the list
// is looked up for every command).
struct TTerminatorLists {
    std::vector<std::string_view> none;
    std::vector<std::string_view> function = {"(", " RETURN"};
    std::vector<std::string_view> library = {" IS", " AS"};
    std::vector<std::string_view> package = {" IS", " AS", " AUTHID"};
    std::vector<std::string_view> procedure = {"(", " IS", " AS", " AUTHID"};
    std::vector<std::string_view> trigger = {" BEFORE", " AFTER", " INSTEAD"};
    std::vector<std::string_view> alterCode = {" COMPILE"};
    std::vector<std::string_view> alterTable = {" ADD", " MODIFY", " DROP"};
    std::vector<std::string_view> space = {" "};
    std::vector<std::string_view> view = {"(", " OF", " AS"};
    std::vector<std::string_view> table = {"(", " ON"};
    std::vector<std::string_view> mview = {" ", ";"};
    std::vector<std::string_view> dropObject = {";", "/", "eostr"};
    std::vector<std::string_view> dropTable = {";", "/", " CASCADE"};
};

const std::vector<std::string_view>& TerminatorsOf(int32_t kind) {
    static const TTerminatorLists lists;
    switch (kind) {
        case ckCreateFunction:
            return lists.function;
        case ckCreateLibrary:
            return lists.library;
        case ckCreatePackage:
        case ckCreateType:
            return lists.package;
        case ckCreateProcedure:
            return lists.procedure;
        case ckCreateTrigger:
            return lists.trigger;
        case ckAlterCode:
            return lists.alterCode;
        case ckAlterTable:
            return lists.alterTable;
        case ckAlterMViewLog:
        case ckAlterMView:
        case ckCreateSequence:
            return lists.space;
        case ckCreateView:
            return lists.view;
        case ckCreateTable:
            return lists.table;
        case ckCreateMViewLog:
        case ckCreateMView:
            return lists.mview;
        case ckDropObject:
            return lists.dropObject;
        case ckDropTable:
            return lists.dropTable;
        default:
            return lists.none;
    }
}

// A DROP statement not closed by ";" (a "/" line or the end of the text)
// names its object up to the end of the text unless a terminator cuts it
// earlier; the plain rule would lose the name's last character or all of it.
std::string UnterminatedDropName(std::string_view normalized, int32_t kind, std::size_t start) {
    if (start > normalized.size()) {
        return {};
    }
    std::size_t end = normalized.size();
    for (std::string_view terminator : TerminatorsOf(kind)) {
        if (terminator == "eostr") {
            continue;
        }
        end = std::min(end, normalized.find(terminator, start - 1));
    }
    return std::string(Trim(normalized.substr(start - 1, end - (start - 1))));
}

// The first 58 characters of Text, "..." appended when the cut copy is 58
// characters long. Allocated once at its final size; a short caption needs
// no allocation.
std::string CutCaption(std::string_view text) {
    const std::string_view cut = text.substr(0, kCaptionLength);
    if (cut.size() < kCaptionLength) {
        return std::string(cut);
    }
    // The dots come with the string; the cut copy is written over the rest.
    std::string caption(kCaptionLength + 3, '.');
    cut.copy(caption.data(), kCaptionLength);
    return caption;
}

}  // namespace

std::string MakeCaption(int32_t kind, const std::string& normalized) {
    return CutCaption(MaskPasswordsPrefix(normalized, kind == ckConnect, kCaptionLength));
}

int32_t SqlPlusCommandKind(std::string_view word) {
    if (word.empty()) {
        return ckNone;
    }
    if (word.front() == '@') {
        return ckRunScript;
    }
    if (word.front() == '!' || word.front() == '$') {
        return ckHost;
    }
    // Most first words (INSERT, UPDATE, ...) share no first letter with the
    // words they are compared with, so that letter decides most comparisons.
    const auto entry = std::lower_bound(
        kSqlPlusWords.begin(), kSqlPlusWords.end(), word,
        [](const TSqlPlusWord& candidate, std::string_view wanted) {
            const auto candidateFirst = static_cast<unsigned char>(candidate.word.front());
            const auto wantedFirst = static_cast<unsigned char>(wanted.front());
            return candidateFirst != wantedFirst ? candidateFirst < wantedFirst
                                                 : candidate.word < wanted;
        });
    if (entry == kSqlPlusWords.end() || entry->word != word) {
        return ckNone;
    }
    return entry->kind;
}

// Commands added to the script's list.
class TScriptParser::TListTarget final : public TCommandTarget {
public:
    explicit TListTarget(TVlOracleCommands& commands) : commands_(commands) {}
    TVlOracleCommand& Next() override { return commands_.Add(); }
    void Done(TVlOracleCommand&) override {}

private:
    TVlOracleCommands& commands_;
};

// One command, filled again for each and handed to a sink.
class TScriptParser::TSinkTarget final : public TCommandTarget {
public:
    explicit TSinkTarget(const std::function<void(const TVlOracleCommand&)>& sink) : sink_(sink) {}
    TVlOracleCommand& Next() override { return command_; }
    void Done(TVlOracleCommand& command) override { sink_(command); }

private:
    const std::function<void(const TVlOracleCommand&)>& sink_;
    TVlOracleCommand command_;
};

void TScriptParser::Parse(const TStringList& lines, TVlOracleCommands& commands) {
    ParseLines(lines, commands);
}

void TScriptParser::Parse(const std::vector<std::string_view>& lines, TVlOracleCommands& commands) {
    ParseLines(lines, commands);
}

template <typename TLines>
void TScriptParser::ParseLines(const TLines& lines, TVlOracleCommands& commands) {
    commands.Clear();
    TListTarget target(commands);
    Begin(target);
    for (std::size_t index = 0; index < lines.size(); ++index) {
        ReadLine(lines[index], index, index + 1 == lines.size());
    }
    End();
}

void TScriptParser::ParseText(std::string_view text,
                              const std::function<void(const TVlOracleCommand&)>& sink) {
    TSinkTarget target(sink);
    Begin(target);
    // One line read ahead tells the last line.
    TLineReader reader(text);
    std::string_view line;
    std::string_view next;
    bool more = reader.Next(line);
    for (std::size_t index = 0; more; ++index) {
        more = reader.Next(next);
        ReadLine(line, index, !more);
        line = next;
    }
    End();
}

void TScriptParser::Begin(TCommandTarget& target) {
    target_ = &target;
    Reset();
    inComment_ = false;
}

void TScriptParser::ReadLine(std::string_view raw, std::size_t index, bool last) {
    PrepareLine(raw);
    if (line_ == "/") {
        Finish();
        return;
    }
    AddLine(raw, line_);
    if (normalized_.empty()) {
        return;
    }
    if (continued_) {
        // The line goes on a SQL*Plus command whose kind is known already.
        continued_ = ContinueSqlPlus();
        if (!continued_ || last) {
            Finish();
        }
        return;
    }
    if (startLine_ == -1) {
        startLine_ = static_cast<int32_t>(index);
    }
    TrackSpaces();
    // A word is final once the space after it has arrived; an empty
    // word is not looked for again after that.
    if (firstWord_.empty() && !firstWordFinal_) {
        firstWord_ = RemoveTrailingTerminator(Word(1), ';');
        firstWordFinal_ = spaceCount_ >= 1;
    }
    if (secondWord_.empty() && !secondWordFinal_) {
        secondWord_ = RemoveTrailingTerminator(Word(2), ';');
        secondWordFinal_ = spaceCount_ >= 2;
    }
    if (!block_) {
        if (TrySqlPlus()) {
            continued_ = ContinueSqlPlus();
            if (!continued_) {
                Finish();
            }
        } else if (TryPlSql()) {
            block_ = true;
        } else if (normalized_.back() == ';') {
            Finish();
        }
    }
    if (last) {
        Finish();
    }
}

void TScriptParser::End() {
    target_ = nullptr;
    // The buffers have grown to the longest command; the parser lives as
    // long as its script, so they are let go.
    std::string().swap(line_);
    std::string().swap(normalized_);
    std::string().swap(source_);
}

void TScriptParser::PrepareLine(std::string_view rawLine) {
    line_.clear();
    AppendWithoutComments(rawLine, inComment_, line_);
    SqueezeSpacesInPlace(line_);
    UpperCaseAsciiInPlace(line_);
}

void TScriptParser::AddLine(std::string_view rawLine, const std::string& upperLine) {
    if (normalized_.empty()) {
        normalized_ = TrimLeft(upperLine);
    } else {
        normalized_ += ' ';
        normalized_ += upperLine;
    }
    source_ += rawLine;
    source_ += "\r\n";
}

bool TScriptParser::TrySqlPlus() {
    if (firstWord_.empty()) {
        return false;
    }
    // Compared as views: a word of another length is told apart by its size.
    const std::string_view first = firstWord_;
    if (first == "SET") {
        for (std::string_view word : kSqlSetWords) {
            if (SameTextAscii(secondWord_, word)) {
                return false;
            }
        }
        kind_ = ckSet;
        return true;
    }
    const int32_t kind = SqlPlusCommandKind(first);
    if (kind == ckNone) {
        return false;
    }
    kind_ = kind;
    return true;
}

bool TScriptParser::TryPlSql() {
    const std::string_view first = firstWord_;
    if (first == "DECLARE" || first == "BEGIN") {
        kind_ = ckAnonymousBlock;
    } else if (first == "CREATE" && !createTested_) {
        // Words 2 to 4 decide; once all have arrived the answer stays.
        createTested_ = spaceCount_ >= 4;
        nameWord_ = JoinedWords(2, 3) == "OR REPLACE" ? 5 : 3;
        SkipCreateModifiers();
        createTested_ = createTested_ && spaceCount_ >= nameWord_ - 1;
        const std::string_view typeWord = Word(nameWord_ - 1);
        for (std::size_t i = 0; i < kStoredUnitWords.size(); ++i) {
            if (typeWord == kStoredUnitWords[i]) {
                kind_ = ckCreateFunction + static_cast<int32_t>(i);
                break;
            }
        }
    }
    return kind_ > 0;
}

void TScriptParser::SkipCreateModifiers() {
    while (IsCreateModifier(Word(nameWord_ - 1))) {
        ++nameWord_;
    }
}

bool TScriptParser::ContinueSqlPlus() {
    if (!EndsWithContinuation(line_)) {
        return false;
    }
    // The " -" goes; the next line joins the text after one blank.
    normalized_.resize(normalized_.size() - 2);
    while (!normalized_.empty() && normalized_.back() == ' ') {
        normalized_.pop_back();
    }
    while (spaceCount_ > 0 && spaces_[spaceCount_ - 1] >= normalized_.size()) {
        --spaceCount_;
    }
    scannedTo_ = std::min(scannedTo_, normalized_.size());
    return true;
}

void TScriptParser::ClassifySql() {
    kind_ = ckSql;
    nameWord_ = 3;
    const std::string_view first = firstWord_;
    const std::string_view second = secondWord_;
    if (first == "SELECT") {
        kind_ = ckSelect;
    } else if (first == "INSERT") {
        kind_ = ckInsert;
    } else if (first == "UPDATE") {
        kind_ = ckUpdate;
    } else if (first == "DELETE") {
        kind_ = ckDelete;
    } else if (first == "ALTER") {
        static constexpr std::array<std::string_view, 7> codeWords = {
            "FUNCTION", "LIBRARY", "PACKAGE", "PROCEDURE", "TRIGGER", "TYPE", "VIEW"};
        bool isCode = false;
        for (std::string_view word : codeWords) {
            isCode = isCode || second == word;
        }
        if (isCode) {
            kind_ = ckAlterCode;
        } else if (second == "TABLE") {
            kind_ = ckAlterTable;
        } else if (JoinedWords(2, 3) == "MATERIALIZED VIEW") {
            if (JoinedWords(4, 5) == "LOG ON") {
                kind_ = ckAlterMViewLog;
                nameWord_ = 6;
            } else {
                kind_ = ckAlterMView;
                nameWord_ = 4;
            }
        }
    } else if (first == "CREATE") {
        if (JoinedWords(2, 3) == "OR REPLACE") {
            nameWord_ = 5;
        }
        SkipCreateModifiers();
        const std::string_view typeWord = Word(nameWord_ - 1);
        if (typeWord == "VIEW") {
            kind_ = ckCreateView;
        } else if (typeWord == "TABLE") {
            kind_ = ckCreateTable;
        } else if (typeWord == "SEQUENCE") {
            kind_ = ckCreateSequence;
        } else if (JoinedWords(2, 3) == "MATERIALIZED VIEW") {
            if (JoinedWords(4, 5) == "LOG ON") {
                kind_ = ckCreateMViewLog;
                nameWord_ = 6;
            } else {
                kind_ = ckCreateMView;
                nameWord_ = 4;
            }
        }
    } else if (first == "DROP") {
        static constexpr std::array<std::string_view, 8> objectWords = {
            "FUNCTION", "LIBRARY", "PROCEDURE", "TRIGGER", "TYPE", "VIEW", "SEQUENCE", "PACKAGE"};
        for (std::string_view word : objectWords) {
            if (second == word) {
                kind_ = ckDropObject;
            }
        }
        if (second == "TABLE") {
            kind_ = ckDropTable;
        }
    }
}

void TScriptParser::Finish() {
    if (normalized_.empty()) {
        return;
    }
    TVlOracleCommand& command = target_->Next();
    command.StartLine = startLine_;
    command.SourceText = source_;
    command.Caption = MakeCaption(kind_, normalized_);
    if (kind_ == ckNone) {
        ClassifySql();
        AssignWithoutTrailingTerminator(command.Text, source_, ';');
    } else if (IsSqlPlusKind(kind_)) {
        AssignWithoutTrailingTerminator(command.Text, normalized_, ';');
    } else {
        command.Text = source_;
    }
    command.Kind = kind_;
    command.QualifiedName.clear();

    const std::vector<std::string_view>& terminators = TerminatorsOf(kind_);
    if (!terminators.empty()) {
        const std::size_t start =
            Word(nameWord_) == "BODY" ? StartOfWord(nameWord_ + 1) : StartOfWord(nameWord_);
        if ((kind_ == ckDropObject || kind_ == ckDropTable) && normalized_.back() != ';') {
            command.QualifiedName = UnterminatedDropName(normalized_, kind_, start);
        } else {
            command.QualifiedName = ExtractUntil(normalized_, terminators, start);
        }
    }
    target_->Done(command);
    Reset();
}

void TScriptParser::TrackSpaces() {
    // Eight bytes at a time, each space of them taken in order; the text
    // only grows at its end, so what was scanned stays as it was.
    using namespace bytewords;
    while (spaceCount_ < kTrackedSpaces && scannedTo_ + sizeof(uint64_t) <= normalized_.size()) {
        uint64_t spaces = BytesEqualTo(Load(normalized_.data() + scannedTo_), ' ');
        for (; spaces != 0 && spaceCount_ < kTrackedSpaces; spaces &= spaces - 1) {
            spaces_[spaceCount_++] = scannedTo_ + FirstMarked(spaces);
        }
        scannedTo_ += sizeof(uint64_t);
    }
    for (; spaceCount_ < kTrackedSpaces && scannedTo_ < normalized_.size(); ++scannedTo_) {
        if (normalized_[scannedTo_] == ' ') {
            spaces_[spaceCount_++] = scannedTo_;
        }
    }
}

std::string_view TScriptParser::Word(int k) const {
    if (k < 1 || k > kTrackedSpaces + 1) {
        return {};
    }
    if (spaceCount_ < k - 1) {
        return {};
    }
    const std::size_t begin = k == 1 ? 0 : spaces_[k - 2] + 1;
    const std::size_t end = spaceCount_ >= k ? spaces_[k - 1] : normalized_.size();
    return std::string_view(normalized_).substr(begin, end - begin);
}

std::string TScriptParser::JoinedWords(int first, int second) const {
    std::string joined = " ";
    joined += Word(first);
    joined += ' ';
    joined += Word(second);
    return std::string(TrimLeft(joined));
}

std::size_t TScriptParser::StartOfWord(int k) const {
    if (k <= 1) {
        return 1;
    }
    if (k > kTrackedSpaces + 1) {
        return WordStart(normalized_, k);
    }
    return spaceCount_ >= k - 1 ? spaces_[k - 2] + 2 : normalized_.size() + 1;
}

void TScriptParser::Reset() {
    normalized_.clear();
    source_.clear();
    startLine_ = -1;
    firstWord_.clear();
    secondWord_.clear();
    kind_ = ckNone;
    nameWord_ = 0;
    block_ = false;
    spaceCount_ = 0;
    scannedTo_ = 0;
    firstWordFinal_ = false;
    secondWordFinal_ = false;
    createTested_ = false;
    continued_ = false;
}

}  // namespace quillmark
