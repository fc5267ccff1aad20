// Native queries built from parsed statements: the text, PASSING values with
// their types and names handed to the driver's native result set, declared
// columns checked for repeats under the connection's identifier cases,
// parameters the driver leaves untyped, engines without native queries and
// faulty native-query nodes.
#include "statement_kind_testing.h"

#include "DSI/IColumns.h"
#include "SQLEngine/AEBuilder/Relational/AENativeRelationExprBuilder.h"
#include "SQLEngine/AEBuilder/Relational/AERelationalExprBuilder.h"
#include "SQLEngine/AETree/Relational/AENativeRelationalExpr.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace StatementKindTesting;
using FerrowTest::MemoryNativeData;
using FerrowTest::Parameters;
using FerrowTest::Raised;

namespace {

class NativeQueryBuilderTest : public StatementKindTest
{
protected:
    NativeQueryBuilderTest()
    {
        m_native = std::make_shared<MemoryNativeData>();
        m_native->m_columns = {L"n1", L"n2"};
        m_catalog->m_native = m_native;
    }

    // The statement's native query, built by the relational builder of the
    // statement's topmost scope.
    AutoPtr<AERelationalExpr> Native(const std::string& in_sql)
    {
        return AERelationalExprBuilder(m_scope, false).Build(Parse(in_sql, PS_NT_NATIVE_QUERY));
    }

    static std::vector<std::string> ColumnNames(const AERelationalExpr& in_query)
    {
        std::vector<std::string> names;
        for (uint16_t index = 0; index < in_query.GetColumnCount(); ++index)
        {
            names.push_back(in_query.GetColumn(index)->GetColumnMetadata()->m_name.GetAsUTF8());
        }
        return names;
    }

    static std::vector<std::string> Texts(const std::vector<tavro_wstring>& in_texts)
    {
        std::vector<std::string> texts;
        for (const tavro_wstring& text : in_texts)
        {
            texts.push_back(text.GetAsUTF8());
        }
        return texts;
    }

    std::shared_ptr<MemoryNativeData> m_native;
};

} // namespace

TEST_F(NativeQueryBuilderTest, WithoutPassingAndColumnsTheResultSetDescribesTheColumns)
{
    AutoPtr<AERelationalExpr> query = Native("{native 'select ''x'' from s' columns ()}");
    AENativeRelationalExpr& native = *query->GetAsNativeRelationalExpr();
    EXPECT_EQ(0u, native.GetParamList()->GetChildCount());
    EXPECT_TRUE(native.GetParamMetadata().empty());
    EXPECT_TRUE(native.GetParamNames().empty());
    // No declared columns: those the native result set describes.
    EXPECT_EQ((std::vector<std::string>{"n1", "n2"}), ColumnNames(*query));
    // The text reaches the driver as written, the quotes undoubled.
    EXPECT_EQ((std::vector<std::string>{"select 'x' from s|"}), m_native->m_calls);
    EXPECT_EQ(Lines({"AENativeRelationalExpr: ", "    AEValueList"}), Outline(query.Get()));
}

TEST_F(NativeQueryBuilderTest, PassingValuesGoWithTheirTypesAndNamesAndDeclaredColumnsAreTheNodes)
{
    // The second value's type is declared; the driver retypes the third.
    m_native->m_parameterTypes = {0, 0, SQL_BIGINT};
    AutoPtr<AERelationalExpr> query =
        Native("{native 'f(?, ?, ?, ?)' passing (1 AS n, ? : DOUBLE, 2, ? AS m) columns (a int, b STRING)}");
    AENativeRelationalExpr& native = *query->GetAsNativeRelationalExpr();
    EXPECT_EQ((std::vector<std::string>{"n", "", "", "m"}), Texts(native.GetParamNames()));
    std::vector<int16_t> types;
    for (Tavro::Support::SqlTypeMetadata* type : native.GetParamMetadata())
    {
        ASSERT_NE(nullptr, type);
        types.push_back(type->GetSqlType());
    }
    // A literal's own type, the declared one, the driver's, and the type of
    // an untyped marker.
    EXPECT_EQ((std::vector<int16_t>{SQL_SMALLINT, SQL_DOUBLE, SQL_BIGINT, SQL_INTEGER}), types);
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), ColumnNames(*query));
    EXPECT_EQ((std::vector<std::string>{"f(?, ?, ?, ?)|n,,,m"}), m_native->m_calls);
    EXPECT_EQ(Lines({"AENativeRelationalExpr: ", "    AEValueList", "        AELiteral: 1; Unsigned Integer Literal",
                     "        AEParameter", "        AELiteral: 2; Unsigned Integer Literal", "        AEParameter"}),
              Outline(query.Get()));
    EXPECT_EQ(2u, m_engine->GetContext()->GetParameters().size());
}

TEST_F(NativeQueryBuilderTest, APassingMarkerWithoutATypeIsASignedInteger)
{
    // The marker has no parent when its type is first asked for.
    AutoPtr<AERelationalExpr> query = Native("{native 'g(?)' passing (?) columns ()}");
    AENativeRelationalExpr& native = *query->GetAsNativeRelationalExpr();
    ASSERT_EQ(1u, native.GetParamMetadata().size());
    EXPECT_EQ(SQL_INTEGER, native.GetParamMetadata()[0]->GetSqlType());
    EXPECT_FALSE(native.GetParamMetadata()[0]->IsUnsigned());
}

TEST_F(NativeQueryBuilderTest, DeclaredColumnsRepeatUnderTheCaseRuleOfTheNewNamesQuoting)
{
    struct Case
    {
        uint16_t m_unquoted;
        uint16_t m_quoted;
        std::string m_columns;
        std::string m_repeated; // "" when the list is accepted
    };
    // The connection's cases agree (both upper, both lower, or each
    // sensitive or mixed); only SQL_IC_SENSITIVE tells names apart by case.
    const Case cases[] = {
        {SQL_IC_UPPER, SQL_IC_UPPER, "x int, X int", "X"},
        {SQL_IC_SENSITIVE, SQL_IC_MIXED, "x int, X int", ""},
        {SQL_IC_MIXED, SQL_IC_SENSITIVE, "x int, X int", "X"},
        {SQL_IC_SENSITIVE, SQL_IC_MIXED, "x int, y int, x int", "x"},
        {SQL_IC_UPPER, SQL_IC_UPPER, "\"x\" int, \"X\" int", "X"},
        {SQL_IC_MIXED, SQL_IC_SENSITIVE, "\"x\" int, \"X\" int", ""},
        {SQL_IC_SENSITIVE, SQL_IC_MIXED, "\"x\" int, \"X\" int", "X"},
        // A quoted and an unquoted name: the second name's rule alone.
        {SQL_IC_SENSITIVE, SQL_IC_MIXED, "\"x\" int, X int", ""},
        {SQL_IC_SENSITIVE, SQL_IC_MIXED, "x int, \"X\" int", "X"},
        {SQL_IC_MIXED, SQL_IC_SENSITIVE, "x int, \"X\" int", ""},
        {SQL_IC_MIXED, SQL_IC_SENSITIVE, "\"x\" int, X int", "X"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_columns + " " + std::to_string(c.m_unquoted) + "/" + std::to_string(c.m_quoted));
        Cases(c.m_unquoted, c.m_quoted);
        AutoPtr<AERelationalExpr> query;
        const auto raised = Raised([&] { query = Native("{native 'q' columns (" + c.m_columns + ")}"); });
        if (c.m_repeated.empty())
        {
            EXPECT_FALSE(raised.has_value());
            continue;
        }
        ASSERT_TRUE(raised.has_value());
        EXPECT_EQ("NonUniqueColRef", raised->GetMessageKeyOrText().GetAsUTF8());
        EXPECT_EQ(c.m_repeated, Parameters(*raised));
    }
}

TEST_F(NativeQueryBuilderTest, AParameterTheDriverLeavesUntypedIsRefused)
{
    m_native->m_parameterTypes = {0, MemoryNativeData::NO_TYPE};
    const auto raised = Raised([&] { Native("{native 'h(?, ?)' passing (1, 2) columns ()}"); });
    ASSERT_TRUE(raised.has_value());
    EXPECT_EQ("InvalidSqlDataTypeSpecified", raised->GetMessageKeyOrText().GetAsUTF8());
    EXPECT_EQ("NULL", Parameters(*raised));
}

TEST_F(NativeQueryBuilderTest, AnEngineWithoutNativeQueriesRefusesThem)
{
    m_catalog->m_native.reset();
    EXPECT_EQ("FuncNotSupported", Key([&] { Native("{native 'select 1' columns (a int)}"); }));
}

TEST_F(NativeQueryBuilderTest, NativeQueryNodesOfAnotherShapeAreRefused)
{
    // Parse-node kinds are known once the parser has run.
    Parse("{native 'select 1' columns (a int)}", PS_NT_NATIVE_QUERY);
    AutoPtr<PSParseNode> noColumns(new PSNonTerminalParseNode(PS_NT_COLUMN_DEFINITION_LIST));
    AutoPtr<PSParseNode> values(new PSNonTerminalParseNode(PS_NT_VALUE_LIST));
    struct Case
    {
        size_t m_child;
        PSParseNode* m_replacement;
    };
    // An empty column list, a column list of another kind, and a first
    // child that is no literal.
    for (const Case& c : {Case{2, noColumns.Get()}, Case{2, values.Get()}, Case{0, values.Get()}})
    {
        PSParseNode* native = Parse("{native 'select 1' columns (a int)}", PS_NT_NATIVE_QUERY);
        native->SetChild(c.m_child, c.m_replacement);
        const auto raised = Raised([&] { AENativeRelationExprBuilder(m_scope).Build(native); });
        ASSERT_TRUE(raised.has_value()) << c.m_child;
        EXPECT_EQ("InvalidParseTree", raised->GetMessageKeyOrText().GetAsUTF8()) << c.m_child;
        EXPECT_EQ("AEBuilder/Relational/AENativeRelationExprBuilder", Parameters(*raised).substr(0, 48));
    }
    EXPECT_TRUE(m_native->m_calls.empty());
}
