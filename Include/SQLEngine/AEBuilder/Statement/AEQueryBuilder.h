#pragma once

#include "SQLEngine/AEBuilder/Statement/AEStatementBuilder.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

class AEQueryScope;

// Builds a query statement in a new topmost scope: the query expression, and
// for a top-level ORDER BY the sort over it, combined with TOP or LIMIT into
// one top-N sort.
class AEQueryBuilder : public AEStatementBuilderBase
{
public:
    explicit AEQueryBuilder(DSIExtSqlDataEngine* in_dataEngine);
    ~AEQueryBuilder() override;

    void VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node) override;

    // The ORDER BY list goes into the scope before anything is built, so
    // that the first SELECT block, built in that very scope, resolves it.
    void BuildTopLevelSelectStatement(PSNonTerminalParseNode* in_node, Support::SharedPtr<AEQueryScope> in_queryScope);
};

} // namespace SQLEngine
} // namespace Tavro
