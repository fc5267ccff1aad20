// CREATE TABLE AS SELECT over a query whose top node is no projection (as a
// driver's or a rewritten tree may have it): the new table's columns are
// counted on the materialized query, and a name list of another length is
// the builder's error, not an assertion.
#include "materializer_testing.h"

#include "../AETree/table_relation_testing.h"
#include "DSI/IColumn.h"
#include "SQLEngine/ETree/Statement/DDL/ETCreateTableAsSelectStatement.h"
#include "SQLEngine/Materializer/ETTavroMaterializer.h"
#include "SQLEngine/TableSpecification.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace MaterializerTesting;

namespace {

using Tavro::Support::tavro_wstring;

// Builds a DISTINCT as its operand: a stand-in for the kind, enough to give
// the statement a query whose top is no projection.
class DistinctAsOperand : public ETTavroMaterializer
{
public:
    using ETTavroMaterializer::ETTavroMaterializer;
    AutoPtr<ETRelationalExpr> MaterializeDistinct(AEDistinct* in_node, IPushDownContainer* in_container) override
    {
        return MaterializeRelationalExpr(in_node->GetOperand(), in_container);
    }
};

class DdlMaterializerTest : public MaterializerTest
{
protected:
    DdlMaterializerTest() { m_context->SetWarningListener(&m_warnings); }

    // CREATE TABLE c.s.n (names) AS SELECT DISTINCT a, b FROM t.
    AutoPtr<AECreateTableAsSelect> DistinctCtas(const std::vector<tavro_wstring>& in_names)
    {
        AutoPtr<AETable> table = AETreeTesting::MakeTable("t", {"a", "b"});
        AENamedRelationalExpr* named = table.Get();
        AutoPtr<AEValueList> list(new AEValueList());
        for (uint16_t column = 0; column < 2; ++column)
        {
            list->AddNode(SharedPtr<AEValueExpr>(new AEColumn(named, column)));
        }
        AutoPtr<AERelationalExpr> project(
            new AEProject(AutoPtr<AERelationalExpr>(table.Detach()), std::move(list)));
        AutoPtr<AERelationalExpr> distinct(new AEDistinct(std::move(project)));
        return AutoPtr<AECreateTableAsSelect>(new AECreateTableAsSelect(
            tavro_wstring(L"s"), tavro_wstring(L"c"), tavro_wstring(L"n"), in_names, std::move(distinct)));
    }

    FerrowTest::QuietWarningListener m_warnings;
};

} // namespace

TEST_F(DdlMaterializerTest, TheNewTableTakesTheMaterializedQuerysColumnsWhateverItsTopNode)
{
    AutoPtr<AECreateTableAsSelect> ctas = DistinctCtas({tavro_wstring(L"x"), tavro_wstring(L"")});
    DistinctAsOperand materializer(m_context.get());
    SharedPtr<ETStatement> statement = materializer.Materialize(ctas.Get());
    ASSERT_EQ(ET_NT_STMT_CREATE_TABLE, statement->GetNodeType());
    const TableSpecification& table =
        static_cast<ETCreateTableAsSelectStatement&>(*statement).GetTableSpecification();
    EXPECT_EQ("c.s.n", table.GetCatalog().GetAsUTF8() + "." + table.GetSchema().GetAsUTF8() + "." +
                           table.GetName().GetAsUTF8());
    EXPECT_EQ(0u, table.GetConstraints().size());
    ASSERT_EQ(2u, table.GetColumns()->GetColumnCount());
    std::vector<std::string> columns;
    for (uint16_t index = 0; index < 2; ++index)
    {
        Tavro::DSI::IColumn* column = table.GetColumns()->GetColumn(index);
        tavro_wstring name;
        column->GetName(name);
        columns.push_back(name.GetAsUTF8() + (column->IsUnnamed() ? " unnamed " : " named ") +
                          std::to_string(column->GetMetadata()->GetSqlType()));
    }
    EXPECT_EQ((std::vector<std::string>{"x named 4", " unnamed 4"}), columns);
}

TEST_F(DdlMaterializerTest, ANameListOfAnotherLengthThanTheQuerysColumnsIsTheBuildersError)
{
    for (const std::vector<tavro_wstring>& names :
         {std::vector<tavro_wstring>{tavro_wstring(L"x")},
          std::vector<tavro_wstring>{tavro_wstring(L"x"), tavro_wstring(L"y"), tavro_wstring(L"z")}})
    {
        AutoPtr<AECreateTableAsSelect> ctas = DistinctCtas(names);
        DistinctAsOperand materializer(m_context.get());
        const auto raised = FerrowTest::Raised([&] { materializer.Materialize(ctas.Get()); });
        ASSERT_TRUE(raised);
        EXPECT_EQ("AsClauseColumnListInvalidNumColumns|2|" + std::to_string(names.size()),
                  raised->GetMessageKeyOrText().GetAsUTF8() + "|" + FerrowTest::Parameters(*raised));
        EXPECT_EQ(nullptr, m_context->GetCurrentlyMaterializingStatement());
    }
}
