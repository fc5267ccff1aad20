#pragma once

#include "SQLEngine/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

class AEQueryScope;
class DSIExtDataEngineContext;

// Builds one table reference of a FROM list in the scope: a named table, a
// derived table, a joined table, PIVOT or UNPIVOT, with its correlation name
// and column alias list, and registers what it names in the scope.
class AETableRefBuilder : public AEBuilderBaseT<AERelationalExpr>
{
public:
    // A null scope raises the invalid-argument error.
    explicit AETableRefBuilder(Support::SharedPtr<AEQueryScope> in_queryScope);
    ~AETableRefBuilder() override;

    void VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node) override;

    // Gives the built relation the node's text as its correlation name (a
    // relation without names of its own becomes a derived table of that
    // name) and registers it in the scope.
    void AddCorrName(PSParseNode* in_node);

private:
    void BuildTableReference(PSNonTerminalParseNode* in_node);
    void BuildTablePrimary(PSParseNode* in_primary, PSParseNode* in_corrName);

    Support::SharedPtr<AEQueryScope> m_queryScope;
};

// Builds a FROM list: its table references in order, joined left-deep by
// cross joins.
class AETableRefListBuilder : public AEBuilderBaseT<AERelationalExpr>
{
public:
    // A null scope raises the invalid-argument error.
    explicit AETableRefListBuilder(Support::SharedPtr<AEQueryScope> in_queryScope);
    ~AETableRefListBuilder() override;

    void VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node) override;

private:
    Support::SharedPtr<AEQueryScope> m_queryScope;
};

// Builds a named table: completes its catalog and schema as the connection
// supports them and opens the data engine's table, which must exist, in the
// scope's open type. Unless the caller gives it a correlation name itself,
// the table is registered in the scope under its own name.
class AETableNameBuilder : public AEBuilderBaseT<AERelationalExpr>
{
public:
    // A null scope raises the invalid-argument error.
    AETableNameBuilder(Support::SharedPtr<AEQueryScope> in_queryScope, bool in_hasCorrName);
    ~AETableNameBuilder() override;

    void VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node) override;

private:
    Support::SharedPtr<AEQueryScope> m_queryScope;
    DSIExtDataEngineContext* m_context;
    bool m_hasCorrName;
};

} // namespace SQLEngine
} // namespace Tavro
