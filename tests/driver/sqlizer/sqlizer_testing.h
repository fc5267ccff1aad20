// The SQL generator over trees built from SQL text by the real parser and
// tree builder: a generator whose handlers write each node as its class and
// the texts of its children and record what they were called for, and a
// printer of the query-scope tree (scopes, flags, table references, derived
// columns and their names) for golden comparisons.
#pragma once

#include "../../common/ThreadStackTesting.h"
#include "statement_builder_testing.h"

#include "driver/SQLizer/SQLizerAETreeAnalyzer.h"
#include "driver/SQLizer/SQLizerAETreeVisitor.h"
#include "driver/SQLizer/SQLizerBase.h"
#include "driver/SQLizer/SQLizerNameManager.h"
#include "driver/SQLizer/SQLizerNodeClasses.h"
#include "driver/SQLizer/SQLizerPropertyManager.h"
#include "driver/SQLizer/SQLizerQueryScopeManager.h"
#include "driver/SQLizer/SQLizerStateManager.h"

#include "DSI/DSIConnPropertyKey.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "Support/AttributeData.h"

#include <sqlext.h>

#include <pthread.h>

#include <map>
#include <string>
#include <vector>

namespace SQLizerTesting {

using namespace StatementBuilderTesting;
using namespace Tavro::SQLizer;

// The node's log text, which names its class and what it refers to.
inline std::string Label(const AENode* in_node)
{
    return in_node->GetLogString().GetAsUTF8();
}

// The scope tree, a block per scope in the order of the nodes that open
// them: what opens the scope and its flags, the relational and statement
// nodes it holds, its table references and derived columns (each with its
// name, "-" when it has none) and its synthetic select list.
class ScopePrinter
{
public:
    ScopePrinter(const SQLizerQueryScopeManager& in_manager, AENode* in_root) : m_manager(in_manager)
    {
        for (AETreeWalker walker(in_root); walker.HasMore();)
        {
            AENode* node = walker.GetNext();
            m_nodes.push_back(node);
            if (SQLizerQueryScope* defined = in_manager.GetDefinedQueryScope(node))
            {
                m_openers.emplace(defined, node);
            }
        }
    }

    std::string Print() const
    {
        std::string text;
        Print(*m_manager.GetRootQueryScope(), 0, text);
        return text;
    }

private:
    void Print(const SQLizerQueryScope& in_scope, size_t in_level, std::string& io_text) const
    {
        const std::string indent(4 * in_level, ' ');
        auto opener = m_openers.find(&in_scope);
        io_text += indent + (in_scope.IsSyntheticQueryScope() ? "synthetic " + SyntheticFacts(in_scope) : "scope") +
                   (m_openers.end() == opener ? std::string(" (root)") : " of " + Label(opener->second)) +
                   Flags(in_scope) + "\n";
        std::string held;
        for (const AENode* node : m_nodes)
        {
            if ((m_manager.GetQueryScope(node) == &in_scope) && !node->IsValueExpr() &&
                (AE_NT_VALUELIST != node->GetNodeType()))
            {
                held += (held.empty() ? "" : ", ") + Label(node);
            }
        }
        io_text += indent + "  holds " + held + "\n";
        for (const AENode* reference : in_scope.GetTableReferences())
        {
            io_text += indent + "  table " + Label(reference) + " = " + NameIn(in_scope, reference) + "\n";
        }
        for (const AEValueExpr* column : in_scope.GetDerivedColumns())
        {
            io_text += indent + "  derived " + Label(column) + " = " + NameIn(in_scope, column) + "\n";
        }
        for (const AENode* column : in_scope.GetSyntheticSelectList())
        {
            io_text += indent + "  exports " + Label(column) + "\n";
        }
        for (const SQLizerQueryScope* child : in_scope.GetChildQueryScopes())
        {
            Print(*child, in_level + 1, io_text);
        }
    }

    static std::string SyntheticFacts(const SQLizerQueryScope& in_scope)
    {
        const auto& synthetic = static_cast<const SQLizerSyntheticQueryScope&>(in_scope);
        std::string name;
        synthetic.GetCorrName(name);
        return name + " (paren " + (synthetic.IsGenerateParenAroundQueryScope() ? "scope" : "tables") + ")";
    }

    static std::string Flags(const SQLizerQueryScope& in_scope)
    {
        const std::vector<std::pair<bool, const char*>> flags = {
            {in_scope.HasTopClause(), "top"},          {in_scope.HasDistinctClause(), "distinct"},
            {in_scope.HasOrderByClause(), "order by"}, {in_scope.HasGroupByClause(), "group by"},
            {in_scope.HasHavingClause(), "having"},    {in_scope.HasWhereClause(), "where"},
            {in_scope.HasProjection(), "projection"}};
        std::string text;
        for (const auto& flag : flags)
        {
            text += flag.first ? std::string(text.empty() ? ": " : ", ") + flag.second : "";
        }
        return text;
    }

    static std::string NameIn(const SQLizerQueryScope& in_scope, const AENode* in_node)
    {
        auto found = in_scope.GetCorrNameMap().find(in_node);
        return (in_scope.GetCorrNameMap().end() == found) ? "-" : found->second;
    }

    const SQLizerQueryScopeManager& m_manager;
    std::vector<AENode*> m_nodes;
    std::map<const SQLizerQueryScope*, AENode*> m_openers;
};

// Writes every node as its class's short name and its children's texts in
// parentheses, a literal as its value, a column by its name; a projection
// writes its operand in the FROM state and its list in the select-list
// state, a selection its condition in the WHERE state. Each call is
// recorded with the scope current when it ran.
class RecordingSQLizer : public SQLizerBase
{
public:
    RecordingSQLizer(AENode* in_root, Tavro::Support::AutoPtr<SQLizerAETreeAnalyzer> in_analyzer)
        : SQLizerBase(nullptr, in_root, std::move(in_analyzer), nullptr, nullptr, "")
    {
    }

    struct Call
    {
        AENode* m_node;
        SQLizerQueryScope* m_scope;
    };

#define SQLIZER_RECORD_HANDLER(Type, Class, Handler)           \
    void Handler(Class* in_node, std::string& io_out) override \
    {                                                          \
        Write(in_node, io_out);                                \
    }
    SQLIZER_HANDLER_LIST(SQLIZER_RECORD_HANDLER)
#undef SQLIZER_RECORD_HANDLER

    // The wrapped subtree in parentheses, written from inside its scope.
    void HandleSyntheticQueryScopeDefinition(AENode* in_node, std::string& io_out) override
    {
        m_calls.push_back({in_node, GetQueryScopeManager().GetCurrentQueryScope()});
        GetQueryScopeManager().EnterSyntheticQueryScope(in_node);
        in_node->AcceptVisitor(GetTreeVisitor());
        io_out += "Synthetic(" + GetTreeVisitor().GetQueryString() + ")";
    }

    std::vector<Call> m_calls;
    // A node whose handler raises, as a refused node would.
    AENode* m_failing = nullptr;

private:
    // Its frame is part of every level of the recursion: what needs locals
    // of its own is written by the helpers below, off that path.
    void Write(AENode* in_node, std::string& io_out)
    {
        m_calls.push_back({in_node, GetQueryScopeManager().GetCurrentQueryScope()});
        if (in_node == m_failing)
        {
            DefaultHandle(in_node, io_out);
        }
        if (WriteLeaf(in_node, io_out))
        {
            return;
        }
        AppendClassName(in_node, io_out);
        io_out += "(";
        const AENodeType type = in_node->GetNodeType();
        for (size_t index = 0; index < in_node->GetChildCount(); ++index)
        {
            AENode* child = in_node->GetChild(index);
            if (nullptr == child)
            {
                continue;
            }
            io_out += (0 == index ? "" : ",");
            const bool isClause = (AE_NT_RX_PROJECT == type) || (AE_NT_RX_SELECT == type);
            if (isClause)
            {
                GetStateManager().EnterState((0 == index)                 ? SQLIZER_STATE_FROM
                                             : (AE_NT_RX_PROJECT == type) ? SQLIZER_STATE_SELECT_LIST
                                                                          : SQLIZER_STATE_WHERE);
            }
            child->AcceptVisitor(GetTreeVisitor());
            io_out += GetTreeVisitor().GetQueryString();
            if (isClause)
            {
                GetStateManager().LeaveCurrentState();
            }
        }
        io_out += ")";
    }

    // A literal's value, a column's name.
    [[gnu::noinline]] static bool WriteLeaf(AENode* in_node, std::string& io_out)
    {
        const AENodeType type = in_node->GetNodeType();
        if (AE_NT_VX_LITERAL == type)
        {
            io_out += in_node->GetAsValueExpr()->GetAsLiteral()->GetLiteralValue().GetAsUTF8();
            return true;
        }
        if (AE_NT_VX_COLUMN == type)
        {
            Tavro::Support::tavro_wstring name;
            in_node->GetAsValueExpr()->GetName(name);
            io_out += name.GetAsUTF8();
            return true;
        }
        return false;
    }

    // The class name without "AE" and without the details of the log text.
    [[gnu::noinline]] static void AppendClassName(AENode* in_node, std::string& io_out)
    {
        const std::string label = Label(in_node);
        io_out += label.substr(2, label.find(':') - 2);
    }
};

// An analyzer that registers the nodes of the types given as synthetic
// query scopes, each met before it is processed.
class RegisteringAnalyzer : public SQLizerAETreeAnalyzer
{
public:
    explicit RegisteringAnalyzer(std::function<bool(AENode*)> in_isSynthetic) : m_isSynthetic(std::move(in_isSynthetic))
    {
    }

    void AnalyzeBeforeQueryScopeConstruction(AENode* in_node) override
    {
        if (m_isSynthetic(in_node))
        {
            GetQueryScopeManager()->AddSyntheticQueryScopeDefinition(in_node);
        }
    }

private:
    std::function<bool(AENode*)> m_isSynthetic;
};

// Tables orders (id, amount) and, in schema sales, orders (id, region),
// besides those of the statement tests.
inline std::shared_ptr<FerrowTest::MemoryCatalog> SQLizerCatalog()
{
    auto catalog = StatementCatalog();
    const FerrowTest::MemoryColumnType integer{SQL_INTEGER};
    catalog->m_tables.push_back({L"", L"", L"orders", {L"id", L"amount"}, {}, {integer, integer}});
    catalog->m_tables.push_back({L"", L"sales", L"orders", {L"id", L"region"}, {}, {integer, integer}});
    return catalog;
}

using FerrowTest::OnSmallStack;
using FerrowTest::SMALL_STACK_SIZE;

// The longest statement of the form the parser still takes: the first part
// and as many repeated parts as the depth limit allows.
inline std::string Longest(const std::string& in_first, const std::string& in_repeated,
                           ParserTesting::LimitConnection& io_connection)
{
    for (size_t count = PSNonTerminalParseNode::MAX_TREE_HEIGHT;; --count)
    {
        std::string sql = in_first;
        for (size_t part = 1; part < count; ++part)
        {
            sql += in_repeated;
        }
        if (!FerrowTest::Raised([&] { PSParser::Parse(&io_connection, ParserTesting::Utf8(sql), true); }).has_value())
        {
            return sql;
        }
    }
}

class SQLizerTest : public StatementBuildTest
{
protected:
    SQLizerTest()
    {
        m_catalog = SQLizerCatalog();
        Reengine();
    }

    // Data changes are built only on a source that takes them.
    void AllowChanges()
    {
        m_setup.m_connection.SetProperty(
            Tavro::DSI::DSI_CONN_DATA_SOURCE_READ_ONLY,
            Tavro::Support::AttributeData::MakeNewWStringAttributeData(Tavro::Support::tavro_wstring("N")));
        m_setup.m_connection.SetProperty(
            Tavro::DSI::DSI_CONN_ACCESS_MODE,
            Tavro::Support::AttributeData::MakeNewUInt32AttributeData(SQL_MODE_READ_WRITE));
        Reengine();
    }

    // A generator over the statement's tree, kept by the fixture.
    RecordingSQLizer& Generator(const std::string& in_sql,
                                Tavro::Support::AutoPtr<SQLizerAETreeAnalyzer> in_analyzer =
                                    Tavro::Support::AutoPtr<SQLizerAETreeAnalyzer>(new SQLizerAETreeAnalyzer()))
    {
        m_statements.push_back(Statement(in_sql));
        m_generators.emplace_back(new RecordingSQLizer(m_statements.back().Get(), std::move(in_analyzer)));
        return *m_generators.back();
    }

    // The scope tree of the generator's statement, after Initialize.
    std::string Scopes(RecordingSQLizer& in_generator)
    {
        in_generator.GetNameManager().Initialize();
        in_generator.GetQueryScopeManager().Initialize();
        in_generator.GetStateManager().Initialize();
        return ScopePrinter(in_generator.GetQueryScopeManager(), m_statements.back().Get()).Print();
    }

    std::string Scopes(const std::string& in_sql) { return Scopes(Generator(in_sql)); }

    // The first node of the type in the generator's statement, in pre-order.
    AENode* First(AENodeType in_type, size_t in_skip = 0)
    {
        for (AETreeWalker walker(m_statements.back().Get()); walker.HasMore();)
        {
            AENode* node = walker.GetNext();
            if ((in_type == node->GetNodeType()) && (0 == in_skip--))
            {
                return node;
            }
        }
        ADD_FAILURE() << "no node of type " << in_type;
        return nullptr;
    }

    // The first node of the generator's statement with the label.
    AENode* Labelled(const std::string& in_label)
    {
        for (AETreeWalker walker(m_statements.back().Get()); walker.HasMore();)
        {
            AENode* node = walker.GetNext();
            if (in_label == Label(node))
            {
                return node;
            }
        }
        ADD_FAILURE() << "no node " << in_label;
        return nullptr;
    }

    // The node that opens the scope, or "root".
    std::string Opener(const RecordingSQLizer& in_generator, const SQLizerQueryScope* in_scope)
    {
        for (AETreeWalker walker(m_statements.back().Get()); walker.HasMore();)
        {
            AENode* node = walker.GetNext();
            if (in_generator.GetQueryScopeManager().GetDefinedQueryScope(node) == in_scope)
            {
                return Label(node);
            }
        }
        return "root";
    }

    std::vector<AutoPtr<AEStatement>> m_statements;
    std::vector<AutoPtr<RecordingSQLizer>> m_generators;
};

} // namespace SQLizerTesting
