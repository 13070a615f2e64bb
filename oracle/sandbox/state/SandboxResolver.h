// Name resolution over the dictionary, as Oracle does it: an unqualified
// name is looked up in the schema, then among the dictionary views, then
// among the public synonyms; synonyms are followed; views are expanded from
// their stored text in their owner's schema.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "oracle/sandbox/sql/SqlTranslator.h"
#include "oracle/sandbox/state/SessionState.h"

namespace quillmark::sandbox {

class TSandboxResolver : public TNameResolver {
public:
    explicit TSandboxResolver(TSessionState& session) : session_(session) {}

    // Compiles a stored view again and records the outcome: an invalid view
    // that translates again is made valid on use. The DDL layer provides it;
    // without one, invalid views are only read.
    using TViewRecompiler = std::function<void(const TObjectRecord&)>;
    void SetViewRecompiler(TViewRecompiler recompile) { recompileView_ = std::move(recompile); }

    TResolvedTable ResolveTable(const std::vector<TIdent>& name, const std::string& schema,
                                std::vector<TReferencedObject>& via) override;
    std::string ViewQuery(const TResolvedTable& view) override;
    TReferencedObject ResolveSequence(const std::vector<TIdent>& name,
                                      const std::string& schema) override;
    bool IsStoredCode(const std::vector<TIdent>& name, const std::string& schema) override;
    std::optional<TReferencedObject> StoredCodeObject(const std::vector<TIdent>& name,
                                                      const std::string& schema) override;
    std::vector<std::string> QueryColumns(const std::string& sql) override;

    // The object [owner.]name stands for from Schema, synonyms followed;
    // nothing when there is none. Synonyms passed are added to Via.
    std::optional<TObjectRecord> FindObject(const std::string& owner, const std::string& name,
                                            const std::string& schema,
                                            std::vector<TReferencedObject>* via = nullptr);

    // The SQLite query of a view's stored text; raises the error of its
    // translation.
    std::string TranslateView(int64_t viewId, const std::string& owner);

private:
    TResolvedTable Resolve(const std::vector<TIdent>& name, const std::string& schema,
                           std::vector<TReferencedObject>& via);
    TResolvedTable FromObject(const TObjectRecord& object, const TIdent& at,
                              std::vector<TReferencedObject>& via, int depth);

    // Resolved tables and translated views of the current catalog generation.
    struct TCachedTable {
        TResolvedTable Table;
        std::vector<TReferencedObject> Via;
    };
    void CheckCache();

    TSessionState& session_;
    TViewRecompiler recompileView_;
    int viewDepth_ = 0;
    uint64_t cacheGeneration_ = 0;
    std::map<std::string, TCachedTable> tables_;
    struct TCachedView {
        std::string Sql;
        std::set<std::string> Schemas;
    };
    std::map<std::pair<int64_t, std::string>, TCachedView> views_;
};

// Oracle's built-in packages, which exist in every sandbox for the checker.
bool IsBuiltinPackage(const std::string& name);

}  // namespace quillmark::sandbox
