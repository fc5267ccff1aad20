#pragma once

#include "SQLEngine/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

class AEQueryScope;

// Builds one table reference of a FROM list in the scope and registers the
// named tables it opens there. So far it builds named tables without a
// correlation name, joins, PIVOT and UNPIVOT; a correlation name and a
// derived table raise SE_ERR_OPT_FEAT_NOT_IMPL until their builders exist.
class AETableRefBuilder : public AEBuilderBaseT<AERelationalExpr>
{
public:
    explicit AETableRefBuilder(Support::SharedPtr<AEQueryScope> in_queryScope);
    ~AETableRefBuilder() override;

protected:
    void VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node) override;

private:
    void BuildTableReference(PSNonTerminalParseNode* in_node);

    Support::SharedPtr<AEQueryScope> m_queryScope;
};

// Builds a FROM list: its table references in order, joined left-deep by
// cross joins.
class AETableRefListBuilder : public AEBuilderBaseT<AERelationalExpr>
{
public:
    explicit AETableRefListBuilder(Support::SharedPtr<AEQueryScope> in_queryScope);
    ~AETableRefListBuilder() override;

protected:
    void VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node) override;

private:
    Support::SharedPtr<AEQueryScope> m_queryScope;
};

// Builds a named table: opens the data engine's table, which must exist, in
// the scope's open type. The table-reference builder registers it.
class AETableNameBuilder : public AEBuilderBaseT<AERelationalExpr>
{
public:
    explicit AETableNameBuilder(Support::SharedPtr<AEQueryScope> in_queryScope);
    ~AETableNameBuilder() override;

protected:
    void VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node) override;

private:
    Support::SharedPtr<AEQueryScope> m_queryScope;
};

} // namespace SQLEngine
} // namespace Tavro
