// Search conditions built from parsed statements over a scope prepared as
// the SELECT block builder prepares it (the FROM tables built and
// registered, the clause set), and the outline of the built tree as the
// algebraic tree's outline log writes it.
#pragma once

#include "../Parser/parser_testing.h"
#include "engine_testing.h"
#include "logging_testing.h"

#include "SQLEngine/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEBuilder/Boolean/AEBooleanExprBuilder.h"
#include "SQLEngine/AEBuilder/Relational/AETableRefBuilder.h"
#include "SQLEngine/AETree/AETreeLog.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSParser.h"
#include "SQLEngine/Parser/PSRootParseNode.h"
#include "SQLEngine/Parser/PSTreeWalker.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace ConditionTesting {

using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;
using Tavro::Support::tavro_wstring;

// The log directory of the outline log, made and removed by the fixture.
class OutlineLog : public LogTesting::ScratchLogTest
{
public:
    void TestBody() override {}
    void Open()
    {
        SetUp();
        UseSettings("LogLevel=0\nLogPath=" + m_dir + "\n");
    }
    void Close() { TearDown(); }

    // The outline of the subtree, one line per node, four blanks per level.
    std::string Outline(AENode* in_root)
    {
        const std::string path = Path("AETree.log");
        std::filesystem::remove(path);
        AETreeLog(tavro_wstring(L"AETree.log")).DumpToLog(in_root);
        return LogTesting::ReadText(path);
    }
};

// Tables t (a, b, c, d, x, y INTEGER; s, p, e WVARCHAR), u (a, f INTEGER)
// and w (a, g INTEGER), all without catalog and schema.
inline std::shared_ptr<FerrowTest::MemoryCatalog> ConditionCatalog()
{
    auto catalog = FerrowTest::MemoryCatalog::Sample();
    const FerrowTest::MemoryColumnType integer{SQL_INTEGER};
    const FerrowTest::MemoryColumnType text{SQL_WVARCHAR, 64};
    catalog->m_tables.push_back({L"", L"", L"t", {L"a", L"b", L"c", L"d", L"x", L"y", L"s", L"p", L"e"}, {},
                                 {integer, integer, integer, integer, integer, integer, text, text, text}});
    catalog->m_tables.push_back({L"", L"", L"u", {L"a", L"f"}, {}, {integer, integer}});
    catalog->m_tables.push_back({L"", L"", L"w", {L"a", L"g"}, {}, {integer, integer}});
    return catalog;
}

class ConditionTest : public FerrowTest::EngineTest
{
protected:
    ConditionTest()
    {
        m_catalog = ConditionCatalog();
        m_engine = Engine();
        m_engine->CreateContext();
        m_scope = AEQueryScope::CreateQueryScope(*m_engine);
    }

    void SetUp() override { m_log.Open(); }
    // The aggregation lists of grouped scopes are taken, as the query
    // specification builder takes them into its aggregation node: their
    // entries keep their scope alive.
    void TearDown() override
    {
        for (const SharedPtr<AEQueryScope>& scope : m_groupedScopes)
        {
            scope->TakeAggrList();
        }
        m_log.Close();
    }

    // Registers a grouping expression of the scope (clause GROUP BY).
    void Group(const SharedPtr<AEQueryScope>& in_scope, SharedPtr<AEValueExpr> in_expression)
    {
        in_scope->SetCurrentClause(AE_QS_GROUP_BY);
        in_scope->AddGroupingExpr(std::move(in_expression));
        m_groupedScopes.push_back(in_scope);
    }

    // The scope's aggregation list, taken by the test instead of the fixture.
    AutoPtr<AEValueList> TakeAggregation(const SharedPtr<AEQueryScope>& in_scope)
    {
        m_groupedScopes.erase(std::remove(m_groupedScopes.begin(), m_groupedScopes.end(), in_scope),
                              m_groupedScopes.end());
        return in_scope->TakeAggrList();
    }

    // The parse tree of the statement; the first node of the kind in it.
    PSParseNode* Parse(const std::string& in_sql, PSNonTerminalType in_kind)
    {
        m_trees.push_back(PSParser::Parse(&m_connection, ParserTesting::Utf8(in_sql), true));
        for (PSTreeWalker walker(m_trees.back()->GetRootNode()); walker.HasMore();)
        {
            PSParseNode* node = walker.GetNext();
            if ((PS_DT_PARENT == node->GetDataType()) && (in_kind == node->GetNonTerminalType()))
            {
                return node;
            }
        }
        ADD_FAILURE() << "no such node in " << in_sql;
        return m_trees.back()->GetRootNode();
    }

    // Builds the FROM list of the statement in the scope (clause FROM) and
    // registers its tables; the relations stay with the fixture.
    void BuildFrom(const std::string& in_sql, const SharedPtr<AEQueryScope>& in_scope)
    {
        PSParseNode* list = Parse(in_sql, PS_NT_TABLE_REFERENCE_LIST);
        in_scope->SetCurrentClause(AE_QS_FROM);
        for (size_t index = 0; index < list->GetChildCount(); ++index)
        {
            m_relations.push_back(AETableRefBuilder(in_scope).Build(list->GetChild(index)));
        }
    }

    // The condition of the statement's clause node (WHERE or HAVING), built
    // in the scope under the clause.
    AutoPtr<AEBooleanExpr> Condition(const std::string& in_sql, PSNonTerminalType in_clauseKind,
                                     AEQSClauseType in_clause, const SharedPtr<AEQueryScope>& in_scope)
    {
        PSParseNode* clause = Parse(in_sql, in_clauseKind);
        in_scope->SetCurrentClause(in_clause);
        return AEBooleanExprBuilder(in_scope).Build(clause->GetChild(0));
    }

    // The WHERE condition of the statement in a fresh topmost scope, after
    // its FROM list.
    AutoPtr<AEBooleanExpr> Where(const std::string& in_sql)
    {
        m_scope = AEQueryScope::CreateQueryScope(*m_engine);
        BuildFrom(in_sql, m_scope);
        return Condition(in_sql, PS_NT_WHERE_CLAUSE, AE_QS_WHERE, m_scope);
    }

    std::string Outline(AENode* in_root) { return m_log.Outline(in_root); }

    OutlineLog m_log;
    ParserTesting::LimitConnection m_connection;
    std::unique_ptr<FerrowTest::MemoryDataEngine> m_engine;
    SharedPtr<AEQueryScope> m_scope;
    std::vector<AutoPtr<PSRootParseNode>> m_trees;
    std::vector<AutoPtr<AERelationalExpr>> m_relations;
    std::vector<SharedPtr<AEQueryScope>> m_groupedScopes;
};

// The lines joined, each ended by a newline.
inline std::string Lines(const std::vector<std::string>& in_lines)
{
    std::string text;
    for (const std::string& line : in_lines)
    {
        text += line + "\n";
    }
    return text;
}

} // namespace ConditionTesting
