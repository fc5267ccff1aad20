// An IN list of tens of thousands of literals, as BI tools send them,
// evaluated and destroyed on a thread with a small stack: the OR chain the
// materializer builds for it must not recurse once per item.
#include "expression_testing.h"

#include "SQLEngine/ETree/Relational/ETSelect.h"
#include "ThreadStackTesting.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace MaterializerTesting;

namespace {

const size_t ITEMS = 50000;

// What the evaluation on the small stack raises, as a key ("" for none).
std::string OnSmallStack(const std::function<void()>& in_call)
{
    std::string raised = "not run";
    FerrowTest::OnSmallStack([&] { raised = RaisedKey(in_call); });
    return raised;
}

// "<left> IN (0, 1, ..., ITEMS - 1)".
std::string LongInList(const std::string& in_left)
{
    std::string text = in_left + " IN (";
    for (size_t item = 0; item < ITEMS; ++item)
    {
        text += (0 == item ? "" : ", ") + std::to_string(item);
    }
    return text + ")";
}

class LongInListTest : public ExpressionTest
{
protected:
    // Each row not in the list walks the whole chain.
    LongInListTest() : ExpressionTest(200) {}
};

} // namespace

TEST_F(LongInListTest, AListOfFiftyThousandLiteralsIsEvaluatedAndDestroyedWithinASmallStack)
{
    ETTavroMaterializer materializer(m_context.get());
    // The last item, none, and NULL each walk the whole chain.
    struct Case
    {
        std::string m_left;
        ETBoolean m_expected;
    };
    for (const Case& testCase : {Case{std::to_string(ITEMS - 1), ET_TRUE}, Case{"-1", ET_FALSE},
                                 Case{"CAST(NULL AS INTEGER)", ET_UNKNOWN}})
    {
        SCOPED_TRACE(testCase.m_left);
        AutoPtr<AEBooleanExpr> condition = BoundCondition(LongInList(testCase.m_left));
        AutoPtr<ETBooleanExpr> built = materializer.MaterializeBooleanExpr(condition.Get());
        ETBoolean truth = ET_UNKNOWN;
        EXPECT_EQ("", OnSmallStack([&] {
            built->Open();
            truth = built->Evaluate();
            built->Close();
            built.Attach(nullptr);
        }));
        EXPECT_EQ(testCase.m_expected, truth);
        EXPECT_TRUE(built.IsNull());
    }

    // Over the rows, as a filter.
    AutoPtr<AEBooleanExpr> condition = BoundCondition(LongInList("i"));
    AutoPtr<ETRelationalExpr> select(new ETSelect(AutoPtr<ETRelationalExpr>(m_scan.Detach()),
                                                  materializer.MaterializeBooleanExpr(condition.Get())));
    FerrowTest::OracleRows engine;
    EXPECT_EQ("", OnSmallStack([&] {
        select->Open(ETRelationalExpr::Context());
        engine = FerrowTest::ReadAllRows(*select, {SQL_INTEGER, SQL_BIGINT, SQL_DOUBLE, SQL_VARCHAR});
        select->Close();
        select.Attach(nullptr);
    }));
    EXPECT_EQ("", FerrowTest::DescribeDifference(engine, m_sqlite.Query("SELECT * FROM g WHERE i >= 0")));
    EXPECT_LT(0u, engine.size());
}
