// SELECT blocks built from parsed statements as the statement level builds
// them: the statement-level facts (ORDER BY node and flag, set operation,
// the permission for unnamed items) set on a topmost scope, then the
// relational builder over the outermost SELECT block.
#pragma once

#include "condition_testing.h"

#include "SQLEngine/AEBuilder/AEParseShape.h"
#include "SQLEngine/AEBuilder/Relational/AERelationalExprBuilder.h"

#include <sqlext.h>

#include <string>

namespace SelectBlockTesting {

using namespace ConditionTesting;

// Tables t (a, b, c, g, x INTEGER; s WVARCHAR; lob LONGVARBINARY, not
// sortable), u (a, k, x INTEGER) and w (a, g INTEGER).
inline std::shared_ptr<FerrowTest::MemoryCatalog> QueryCatalog()
{
    auto catalog = FerrowTest::MemoryCatalog::Sample();
    const FerrowTest::MemoryColumnType integer{SQL_INTEGER};
    const FerrowTest::MemoryColumnType text{SQL_WVARCHAR, 64};
    FerrowTest::MemoryColumnType lob{SQL_LONGVARBINARY, 1000};
    lob.m_isSortable = false;
    catalog->m_tables.push_back({L"", L"", L"t", {L"a", L"b", L"c", L"g", L"x", L"s", L"lob"}, {},
                                 {integer, integer, integer, integer, integer, text, lob}});
    catalog->m_tables.push_back({L"", L"", L"u", {L"a", L"k", L"x"}, {}, {integer, integer, integer}});
    catalog->m_tables.push_back({L"", L"", L"w", {L"a", L"g"}, {}, {integer, integer}});
    return catalog;
}

// What the statement level knows of the block before it is built.
struct StatementFacts
{
    bool m_hasSetOperation = false;
    bool m_unnamedAllowed = true;
};

class SelectBlockBuildTest : public ConditionTest
{
protected:
    SelectBlockBuildTest()
    {
        m_scope = SharedPtr<AEQueryScope>();
        m_catalog = QueryCatalog();
        m_engine = Engine();
        m_engine->CreateContext();
    }

    // The outermost SELECT block of the statement, built in a fresh topmost
    // scope (m_scope) after the statement-level facts are set.
    AutoPtr<AERelationalExpr> Query(const std::string& in_sql, const StatementFacts& in_facts = {})
    {
        Parse(in_sql, PS_NT_SELECT_STATEMENT);
        return BuildQuery(*m_trees.back(), in_facts);
    }

    // The same for a parse tree already made.
    AutoPtr<AERelationalExpr> BuildQuery(PSRootParseNode& in_tree, const StatementFacts& in_facts = {})
    {
        m_scope = AEQueryScope::CreateQueryScope(*m_engine);
        PSParseNode* select = in_tree.GetRootNode();
        if (IsOfKind(select, PS_NT_TOP_LEVEL_SELECT_STATEMENT))
        {
            m_scope->SetHasOrderBy(true);
            m_scope->SetPtSortSpecList(select->GetChild(1)->GetChild(0));
            select = select->GetChild(0);
        }
        m_scope->SetHasSetOperation(in_facts.m_hasSetOperation);
        m_scope->SetUnnamedExprsAllowedInSelectBlock(in_facts.m_unnamedAllowed);
        return AERelationalExprBuilder(m_scope, false).Build(select);
    }

    std::string QueryOutline(const std::string& in_sql, const StatementFacts& in_facts = {})
    {
        AutoPtr<AERelationalExpr> query = Query(in_sql, in_facts);
        return Outline(query.Get());
    }
};

} // namespace SelectBlockTesting
