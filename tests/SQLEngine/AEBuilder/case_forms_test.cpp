// The CASE forms built from parsed statements: searched and simple CASE,
// and NULLIF, COALESCE and IF rewritten as searched CASE expressions, each
// case the outline of the built value or the error raised.
#include "statement_builder_testing.h"

#include "MemoryCoercionHandler.h"
#include "SQLEngine/AETree/Boolean/AEBooleanNodes.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Value/AECaseValues.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AEUnaryValues.h"
#include "SQLEngine/DSIExtCustomBehaviorProvider.h"
#include "SQLEngine/DSIExtDataEngineContext.h"

#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <sqlext.h>

#include <map>
#include <set>
#include <string>
#include <vector>

using namespace StatementBuilderTesting;

namespace {

class CaseFormTest : public StatementBuildTest
{
protected:
    // The first select item of the statement, less its generated name.
    AEValueExpr* FirstItem(AEStatement& in_statement)
    {
        for (AETreeWalker walker(&in_statement); walker.HasMore();)
        {
            AENode* node = walker.GetNext();
            if (AE_NT_RX_PROJECT == node->GetNodeType())
            {
                AEValueExpr* item = node->GetAsRelationalExpr()->GetAsProject()->GetProjectionList()->GetChild(0);
                return (AE_NT_VX_RENAME == item->GetNodeType()) ? item->GetChild(0)->GetAsValueExpr() : item;
            }
        }
        ADD_FAILURE() << "no projection";
        return nullptr;
    }

    // The outline of the first select item, or the error of the build; the
    // whole tree passes the fixture's consistency check first.
    std::string ItemOutcome(const std::string& in_sql)
    {
        AutoPtr<AEStatement> statement;
        const std::string error = ErrorOf([&] { statement = Statement(in_sql); });
        if (!error.empty())
        {
            return error;
        }
        TreeText(statement.Get());
        return TreeText(FirstItem(*statement));
    }

    void ExpectAll(const std::vector<std::pair<std::string, std::vector<std::string>>>& in_cases)
    {
        for (const auto& testCase : in_cases)
        {
            EXPECT_EQ(Lines(testCase.second), ItemOutcome(testCase.first)) << testCase.first;
        }
    }

    FerrowTest::MemoryCoercionHandler& Handler() { return *m_engine->GetMemoryCoercionHandler(); }
};

const std::string A = "AEColumn: \"t\".\"a\"";
const std::string B = "AEColumn: \"t\".\"b\"";
const std::string ONE = "AELiteral: 1; Unsigned Integer Literal";

// "AESearchedWhenClause" over NOT (column IS NULL) and the column, indented
// for a clause of a searched CASE's list.
std::vector<std::string> NotNullClause(const std::string& in_column)
{
    return {"        AESearchedWhenClause",         "            AENot",
            "                AENullPredicate",      "                    AEValueList",
            "                        " + in_column, "            " + in_column};
}

TEST_F(CaseFormTest, SearchedAndSimpleCaseWithAndWithoutElse)
{
    ExpectAll({
        {"SELECT CASE WHEN a = 1 THEN b END FROM t",
         {"AESearchedCase", "    AEValueList", "        AESearchedWhenClause", "            AEComparison: EQ",
          "                AEValueList", "                    " + A, "                AEValueList",
          "                    " + ONE, "            " + B}},
        {"SELECT CASE WHEN a = 1 THEN b WHEN a > 1 THEN c ELSE d END FROM t",
         {"AESearchedCase", "    AEValueList", "        AESearchedWhenClause", "            AEComparison: EQ",
          "                AEValueList", "                    " + A, "                AEValueList",
          "                    " + ONE, "            " + B, "        AESearchedWhenClause",
          "            AEComparison: GT", "                AEValueList", "                    " + A,
          "                AEValueList", "                    " + ONE, "            AEColumn: \"t\".\"c\"",
          "    AEColumn: \"t\".\"d\""}},
        // The case operand is kept once; the WHEN values are not compared
        // with it here.
        {"SELECT CASE a WHEN 1 THEN b WHEN 's' THEN c ELSE d END FROM t",
         {"AESimpleCase", "    " + A, "    AEValueList", "        AESimpleWhenClause", "            " + ONE,
          "            " + B, "        AESimpleWhenClause", "            AELiteral: s; Character String Literal",
          "            AEColumn: \"t\".\"c\"", "    AEColumn: \"t\".\"d\""}},
        {"SELECT CASE a WHEN 1 THEN b END FROM t",
         {"AESimpleCase", "    " + A, "    AEValueList", "        AESimpleWhenClause", "            " + ONE,
          "            " + B}},
        // A THEN value may be a condition.
        {"SELECT CASE WHEN a = 1 THEN b > 2 END FROM t",
         {"AESearchedCase", "    AEValueList", "        AESearchedWhenClause", "            AEComparison: EQ",
          "                AEValueList", "                    " + A, "                AEValueList",
          "                    " + ONE, "            AEBooleanValueExpr", "                AEComparison: GT",
          "                    AEValueList", "                        " + B, "                    AEValueList",
          "                        AELiteral: 2; Unsigned Integer Literal"}},
    });
}

// The rewrites build an argument used twice as two nodes: one node in two
// places would fail the fixture's consistency check.
TEST_F(CaseFormTest, NullIfCoalesceAndIfBecomeSearchedCase)
{
    std::vector<std::string> coalesceOfTwo = {"AESearchedCase", "    AEValueList"};
    std::vector<std::string> coalesceOfFive = coalesceOfTwo;
    for (const std::string& column : {A, B})
    {
        const std::vector<std::string> clause = NotNullClause(column);
        coalesceOfTwo.insert(coalesceOfTwo.end(), clause.begin(), clause.end());
    }
    for (const char* name : {"a", "b", "c", "d", "x"})
    {
        const std::vector<std::string> clause = NotNullClause("AEColumn: \"t\".\"" + std::string(name) + "\"");
        coalesceOfFive.insert(coalesceOfFive.end(), clause.begin(), clause.end());
    }
    ExpectAll({
        {"SELECT NULLIF(a, b) FROM t",
         {"AESearchedCase", "    AEValueList", "        AESearchedWhenClause", "            AEComparison: EQ",
          "                AEValueList", "                    " + A, "                AEValueList",
          "                    " + B, "            AENull", "    " + A}},
        {"SELECT COALESCE(a, b) FROM t", coalesceOfTwo},
        {"SELECT COALESCE(a, b, c, d, x) FROM t", coalesceOfFive},
        // The condition is built as a search condition, not as a value.
        {"SELECT IF(a = 1, b, 2) FROM t",
         {"AESearchedCase", "    AEValueList", "        AESearchedWhenClause", "            AEComparison: EQ",
          "                AEValueList", "                    " + A, "                AEValueList",
          "                    " + ONE, "            " + B, "    AELiteral: 2; Unsigned Integer Literal"}},
    });
}

TEST_F(CaseFormTest, TheFixtureRefusesANodeReachedTwice)
{
    AutoPtr<AEStatement> statement = Statement("SELECT COALESCE(a, b) FROM t");
    AESearchedCase* coalesce = FirstItem(*statement)->GetAsSearchedCase();
    AESearchedWhenClause* first = coalesce->GetWhenClauseList()->GetChild(0)->GetAsSearchedWhenClause();
    // The THEN value made the same node as the tested one.
    first->TakeRightOperand();
    first->SetRightOperand(SharedPtr<AEValueExpr>(
        first->GetLeftOperand()->GetAsNot()->GetOperand()->GetAsNullPredicate()->GetOperand()->GetChild(0)));
    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        TreeText(statement.Get());
    }
    ASSERT_EQ(1, failures.size());
    const std::string message = failures.GetTestPartResult(0).message();
    EXPECT_NE(std::string::npos, message.find("node reached twice: AEColumn: \"t\".\"a\"")) << message;
}

// Errors come from the nested builds, in the order of the text.
TEST_F(CaseFormTest, TheFirstErrorInTextOrderIsReported)
{
    for (const char* sql : {"SELECT CASE WHEN zz = 1 THEN yy END FROM t", "SELECT CASE zz WHEN yy THEN 1 END FROM t",
                            "SELECT NULLIF(zz, yy) FROM t", "SELECT COALESCE(a, zz, yy) FROM t",
                            "SELECT IF(zz = 1, yy, 2) FROM t", "SELECT CASE WHEN a = 1 THEN zz ELSE yy END FROM t"})
    {
        EXPECT_EQ("error: ColumnNotFound|zz\n", ItemOutcome(sql)) << sql;
    }
    // Types the CASE cannot unite are refused when the node is made.
    EXPECT_EQ("error: IncompatibleColumnTypes|(SQL_INTEGER, SQL_WCHAR)\n",
              ItemOutcome("SELECT COALESCE(a, 'n') FROM t"));
}

// Every CASE node types itself with the coercion handler of the engine's
// behaviour provider. NULLIF's only non-NULL result is its first argument,
// which gives its type without asking the handler.
TEST_F(CaseFormTest, TheProvidersCoercionHandlerTypesEveryForm)
{
    const std::vector<std::string> united = {"SELECT CASE WHEN a = 1 THEN a ELSE b END FROM t",
                                             "SELECT CASE a WHEN 1 THEN a ELSE b END FROM t",
                                             "SELECT COALESCE(a, b) FROM t", "SELECT IF(a = 1, a, b) FROM t"};
    const auto typeOf = [this](const std::string& in_sql, ICoercionHandler*& out_handler) {
        AutoPtr<AEStatement> statement = Statement(in_sql);
        AEValueExpr* item = FirstItem(*statement);
        out_handler = (AE_NT_VX_SIMPLECASE == item->GetNodeType()) ? item->GetAsSimpleCase()->GetCoercionHandler()
                                                                   : item->GetAsSearchedCase()->GetCoercionHandler();
        return item->GetMetadata()->GetSqlType();
    };
    ICoercionHandler* provided = m_engine->GetContext()->GetCustomBehaviorProvider()->GetCoercionHandler();
    ICoercionHandler* handler = nullptr;
    for (const std::string& sql : united)
    {
        EXPECT_EQ(SQL_INTEGER, typeOf(sql, handler)) << sql;
        EXPECT_EQ(provided, handler) << sql;
    }
    EXPECT_EQ(SQL_INTEGER, typeOf("SELECT NULLIF(a, b) FROM t", handler));
    EXPECT_EQ(provided, handler);

    Handler().AnswerUnion(SQL_DOUBLE);
    for (const std::string& sql : united)
    {
        EXPECT_EQ(SQL_DOUBLE, typeOf(sql, handler)) << sql;
    }
    EXPECT_EQ(SQL_INTEGER, typeOf("SELECT NULLIF(a, b) FROM t", handler));
    EXPECT_EQ(provided, handler);
}

// NULLIF(a, b) is CASE WHEN a = b THEN NULL ELSE a END: a marker as a takes
// b's type in both of its nodes, and so does the result. The markers of
// COALESCE take the type the other arguments agree on in every node built
// for them. A CASE of markers and NULLs only takes the type of where it
// stands: the other operand of its comparison, the function or "||" it is an
// argument of; with nothing there, it and its markers are text of any
// length, and a number in arithmetic.
TEST_F(CaseFormTest, MarkersOfNullIfAndCoalesceTakeTheOtherOperandsType)
{
    struct Case
    {
        std::string m_sql;
        std::vector<int16_t> m_markerTypes; // by marker number
        int16_t m_itemType;
    };
    const std::vector<Case> cases = {
        {"SELECT NULLIF(?, d) FROM v", {SQL_DOUBLE}, SQL_DOUBLE},
        {"SELECT NULLIF(?, s) FROM v", {SQL_WVARCHAR}, SQL_WVARCHAR},
        {"SELECT NULLIF(?, d) + 1 FROM v", {SQL_DOUBLE}, SQL_DOUBLE},
        {"SELECT NULLIF(?, i) FROM v", {SQL_INTEGER}, SQL_INTEGER},
        {"SELECT COALESCE(NULLIF(?, d), 1) FROM v", {SQL_DOUBLE}, SQL_DOUBLE},
        // The literal 0 is a SMALLINT.
        {"SELECT COALESCE(NULLIF(?, 0), i) FROM v", {SQL_SMALLINT}, SQL_INTEGER},
        {"SELECT i FROM v WHERE COALESCE(NULLIF(?, 0), i) = i", {SQL_SMALLINT}, SQL_INTEGER},
        {"SELECT NULLIF(i, ?) FROM v", {SQL_INTEGER}, SQL_INTEGER},
        {"SELECT COALESCE(?, s) FROM v", {SQL_WVARCHAR}, SQL_WVARCHAR},
        {"SELECT COALESCE(?, ?, s) FROM v", {SQL_WVARCHAR, SQL_WVARCHAR}, SQL_WVARCHAR},
        {"SELECT s FROM v WHERE s = COALESCE(?, s)", {SQL_WVARCHAR}, SQL_WVARCHAR},
        {"SELECT COALESCE(?, i, d) FROM v", {SQL_DOUBLE}, SQL_DOUBLE},
        {"SELECT COALESCE(NULLIF(?, s), ?) FROM v", {SQL_WVARCHAR, SQL_WVARCHAR}, SQL_WVARCHAR},
        // Selected values of markers and NULLs only: nothing types the
        // markers, so they and the CASE are text, as a selected marker is.
        {"SELECT COALESCE(?, ?) FROM v", {SQL_VARCHAR, SQL_VARCHAR}, SQL_VARCHAR},
        {"SELECT COALESCE(?, NULL, ?) AS c FROM v", {SQL_VARCHAR, SQL_VARCHAR}, SQL_VARCHAR},
        {"SELECT CASE WHEN i = 1 THEN ? ELSE ? END FROM v", {SQL_VARCHAR, SQL_VARCHAR}, SQL_VARCHAR},
        {"SELECT CASE WHEN i = 1 THEN ? ELSE NULL END FROM v", {SQL_VARCHAR}, SQL_VARCHAR},
        {"SELECT CASE i WHEN 1 THEN ? ELSE ? END FROM v", {SQL_VARCHAR, SQL_VARCHAR}, SQL_VARCHAR},
        {"SELECT CASE WHEN ? = 1 THEN ? ELSE ? END FROM v", {SQL_SMALLINT, SQL_VARCHAR, SQL_VARCHAR}, SQL_VARCHAR},
        // A typed arm types them; a marker compared elsewhere (NULLIF's
        // operand) is left to its comparison, and so is one inside another
        // expression.
        {"SELECT CASE WHEN i = 1 THEN ? ELSE i END FROM v", {SQL_INTEGER}, SQL_INTEGER},
        {"SELECT CASE i WHEN 1 THEN ? ELSE d END FROM v", {SQL_DOUBLE}, SQL_DOUBLE},
        // The sum typed the literal beside the CASE as its DOUBLE result.
        {"SELECT COALESCE(?, ?) + 1 FROM v", {SQL_DOUBLE, SQL_DOUBLE}, SQL_DOUBLE},
        {"SELECT -COALESCE(?, ?) FROM v", {SQL_INTEGER, SQL_INTEGER}, SQL_INTEGER},
        // Markers compared with markers only are text.
        {"SELECT NULLIF(?, ?) FROM v", {SQL_VARCHAR, SQL_VARCHAR}, SQL_VARCHAR},
        {"SELECT {fn IFNULL(?, ?)} FROM v", {SQL_VARCHAR, SQL_VARCHAR}, SQL_VARCHAR},
        {"SELECT i FROM v WHERE ? = ?", {SQL_VARCHAR, SQL_VARCHAR}, SQL_INTEGER},
        {"SELECT i FROM v WHERE ? IN (?, ?)", {SQL_VARCHAR, SQL_VARCHAR, SQL_VARCHAR}, SQL_INTEGER},
        {"SELECT i FROM v WHERE NULLIF(?, ?) = COALESCE(?, ?)",
         {SQL_VARCHAR, SQL_VARCHAR, SQL_VARCHAR, SQL_VARCHAR},
         SQL_INTEGER},
        // "||" and text functions take text.
        {"SELECT CASE WHEN i > 0 THEN ? ELSE ? END || 'x' FROM v", {SQL_VARCHAR, SQL_VARCHAR}, SQL_WVARCHAR},
        {"SELECT COALESCE(?, ?) || s FROM v", {SQL_VARCHAR, SQL_VARCHAR}, SQL_WVARCHAR},
        {"SELECT ? || ? FROM v", {SQL_VARCHAR, SQL_VARCHAR}, SQL_VARCHAR},
        // This engine's text functions take wide text.
        {"SELECT {fn UCASE(COALESCE(?, ?))} FROM v", {SQL_WVARCHAR, SQL_WVARCHAR}, SQL_WVARCHAR},
        {"SELECT {fn LENGTH(NULLIF(?, ?))} FROM v", {SQL_WVARCHAR, SQL_WVARCHAR}, SQL_INTEGER},
        // The other operand of the comparison or IN list types the CASE.
        {"SELECT i FROM v WHERE s = COALESCE(?, ?)", {SQL_WVARCHAR, SQL_WVARCHAR}, SQL_INTEGER},
        {"SELECT i FROM v WHERE s = NULLIF(?, ?)", {SQL_WVARCHAR, SQL_WVARCHAR}, SQL_INTEGER},
        {"SELECT i FROM v WHERE s = CASE WHEN i > 0 THEN ? ELSE ? END", {SQL_WVARCHAR, SQL_WVARCHAR}, SQL_INTEGER},
        {"SELECT i FROM v WHERE d = CASE WHEN i > 0 THEN ? ELSE NULL END", {SQL_DOUBLE}, SQL_INTEGER},
        {"SELECT i FROM v WHERE COALESCE(?, NULLIF(?, ?)) > d", {SQL_DOUBLE, SQL_DOUBLE, SQL_DOUBLE}, SQL_INTEGER},
        {"SELECT i FROM v WHERE d IN (COALESCE(?, ?), ?)", {SQL_DOUBLE, SQL_DOUBLE, SQL_DOUBLE}, SQL_INTEGER},
        {"SELECT i FROM v WHERE ? IN (s, ?)", {SQL_WVARCHAR, SQL_WVARCHAR}, SQL_INTEGER},
    };
    for (const Case& c : cases)
    {
        AutoPtr<AEStatement> statement;
        const std::string error = ErrorOf([&] { statement = Statement(c.m_sql); });
        EXPECT_EQ("", error) << c.m_sql;
        if (!error.empty())
        {
            continue;
        }
        // Every node of a marker number, the listed one and its copies.
        std::map<uint16_t, std::set<int16_t>> types;
        for (AETreeWalker walker(statement.Get()); walker.HasMore();)
        {
            AENode* node = walker.GetNext();
            if (AE_NT_VX_PARAMETER == node->GetNodeType())
            {
                AEParameter* marker = node->GetAsValueExpr()->GetAsParameter();
                types[marker->GetIndex()].insert(marker->GetMetadata()->GetSqlType());
            }
        }
        std::map<uint16_t, std::set<int16_t>> expected;
        for (size_t index = 0; index < c.m_markerTypes.size(); ++index)
        {
            expected[static_cast<uint16_t>(index + 1)] = {c.m_markerTypes[index]};
        }
        EXPECT_EQ(expected, types) << c.m_sql;
        for (AEParameter* listed : m_engine->GetContext()->GetParameters())
        {
            EXPECT_EQ(c.m_markerTypes.at(listed->GetIndex() - 1), listed->GetMetadata()->GetSqlType()) << c.m_sql;
        }
        EXPECT_EQ(c.m_itemType, FirstItem(*statement)->GetMetadata()->GetSqlType()) << c.m_sql;
    }
}

} // namespace
