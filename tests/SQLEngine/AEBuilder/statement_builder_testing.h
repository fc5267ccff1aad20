// Whole statements built from parsed text through the tree builder's entry,
// over the tables of the statement-kind tests and dd (a INTEGER, dt DATE),
// with the outcome of each as text: the outline of the built tree, or the
// key and parameters of the error raised.
#pragma once

#include "statement_kind_testing.h"

#include "DSI/DSIColumnMetadata.h"
#include "DSI/IColumn.h"
#include "SQLEngine/AEAetBuilder.h"
#include "SQLEngine/AETree/AESort.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Relational/AESetOperation.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"

#include <sqlext.h>

#include <set>
#include <string>

namespace StatementBuilderTesting {

using namespace StatementKindTesting;

inline std::shared_ptr<FerrowTest::MemoryCatalog> StatementCatalog()
{
    auto catalog = StatementKindCatalog();
    catalog->m_tables.push_back({L"", L"", L"dd", {L"a", L"dt"}, {}, {{SQL_INTEGER}, {SQL_TYPE_DATE}}});
    return catalog;
}

// What a node's log text leaves out and the tests look at: the columns a
// sort shows and its keys, a set operation's ALL and result column names
// (unnamed ones as "?"), a named relation's correlation name.
inline std::string Facts(AENode& in_node)
{
    std::string facts;
    AERelationalExpr* relation = in_node.IsRelationalExpr() ? in_node.GetAsRelationalExpr() : nullptr;
    if ((nullptr != relation) && ((AE_NT_SORT == in_node.GetNodeType()) || (AE_NT_TOPNSORT == in_node.GetNodeType())))
    {
        const AESort& sort = *relation->GetAsSort();
        facts += " shows " + std::to_string(sort.GetRestrictedColumnCount()) + ", keys";
        for (const SESortSpec& key : sort.GetSortSpecs())
        {
            facts += " " + std::to_string(key.m_column) + (key.m_isAscending ? "" : " desc");
        }
    }
    if (AESetOperation* setOperation = dynamic_cast<AESetOperation*>(relation))
    {
        AESetOperation& operation = *setOperation;
        facts += operation.IsAllOptPresent() ? " ALL" : "";
        for (uint16_t index = 0; index < operation.GetColumnCount(); ++index)
        {
            const Tavro::DSI::DSIColumnMetadata& column = *operation.GetColumn(index)->GetColumnMetadata();
            std::string name = column.m_unnamed ? "?" : column.m_name.GetAsUTF8();
            if (column.m_label != column.m_name)
            {
                name += "/" + column.m_label.GetAsUTF8();
            }
            facts += (0 == index ? " [" : ", ") + name;
        }
        facts += operation.GetColumnCount() > 0 ? "]" : "";
    }
    if ((nullptr != relation) && relation->IsNamed() && !relation->GetAsNamedRelationalExpr()->GetCorName().IsEmpty())
    {
        facts += " as " + relation->GetAsNamedRelationalExpr()->GetCorName().GetAsUTF8();
    }
    return facts;
}

// The tree, a line per node in pre-order: the node's log text and its facts,
// four blanks per level. A node reached twice (one node in two places, as a
// rewrite sharing an operand would leave it) fails the test.
inline std::string TreeText(AENode* in_root)
{
    std::string text;
    std::set<const AENode*> reached;
    for (AETreeWalker walker(in_root); walker.HasMore();)
    {
        const size_t level = walker.GetNextLevel();
        AENode& node = *walker.GetNext();
        text += std::string(4 * level, ' ') + node.GetLogString().GetAsUTF8() + Facts(node) + "\n";
        if (!reached.insert(&node).second)
        {
            ADD_FAILURE() << "node reached twice: " << node.GetLogString().GetAsUTF8();
        }
    }
    return text;
}

class StatementBuildTest : public StatementKindTest
{
protected:
    StatementBuildTest()
    {
        m_catalog = StatementCatalog();
        Reengine();
    }

    // The statement's tree, built from its parse tree's root.
    AutoPtr<AEStatement> Statement(const std::string& in_sql)
    {
        m_trees.push_back(PSParser::Parse(&m_connection, ParserTesting::Utf8(in_sql), true));
        return AEAetBuilder::Build(m_trees.back()->GetRootNode(), m_engine.get());
    }

    // "error: " with the key and the parameters of what the call raised (an
    // internal fault's source line left out), or "" when it returns.
    static std::string ErrorOf(const std::function<void()>& in_call)
    {
        const auto raised = FerrowTest::Raised(in_call);
        if (!raised)
        {
            return "";
        }
        const std::string key = raised->GetMessageKeyOrText().GetAsUTF8();
        std::string text = "error: " + key;
        const bool isFault = ("InvalidParseTree" == key) || ("InvalidOperation" == key) || ("InvalidArgument" == key);
        const std::vector<tavro_wstring>& parameters = raised->GetMessageParams();
        const size_t shown = (isFault && !parameters.empty()) ? parameters.size() - 1 : parameters.size();
        for (size_t index = 0; index < shown; ++index)
        {
            text += "|" + parameters[index].GetAsUTF8();
        }
        return text + "\n";
    }

    // The tree the call builds as text, or its error.
    static std::string Outcome(const std::function<AutoPtr<AEStatement>()>& in_build)
    {
        AutoPtr<AEStatement> statement;
        const std::string error = ErrorOf([&] { statement = in_build(); });
        return error.empty() ? TreeText(statement.Get()) : error;
    }

    std::string Outcome(const std::string& in_sql)
    {
        return Outcome([&] { return Statement(in_sql); });
    }
};

} // namespace StatementBuilderTesting
