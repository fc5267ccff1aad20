// An IN list of tens of thousands of literals, as BI tools send them,
// evaluated and destroyed on a thread with a small stack: the OR chain the
// materializer builds for it must not recurse once per item.
#include "expression_testing.h"

#include "SQLEngine/ETree/Relational/ETSelect.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <exception>
#include <functional>
#include <string>

using namespace MaterializerTesting;

namespace {

const size_t ITEMS = 50000;
const size_t STACK_BYTES = 256 * 1024;

// Runs the call on a new thread with a stack of STACK_BYTES and waits for
// it; what it raises is raised here.
void OnSmallStack(const std::function<void()>& in_call)
{
    struct Task
    {
        const std::function<void()>* m_call;
        std::exception_ptr m_error;
    } task{&in_call, nullptr};
    pthread_attr_t attributes;
    ASSERT_EQ(0, pthread_attr_init(&attributes));
    ASSERT_EQ(0, pthread_attr_setstacksize(&attributes, STACK_BYTES));
    pthread_t thread;
    const int created = pthread_create(
        &thread, &attributes,
        [](void* io_task) -> void* {
            Task* running = static_cast<Task*>(io_task);
            try
            {
                (*running->m_call)();
            }
            catch (...)
            {
                running->m_error = std::current_exception();
            }
            return nullptr;
        },
        &task);
    pthread_attr_destroy(&attributes);
    ASSERT_EQ(0, created);
    ASSERT_EQ(0, pthread_join(thread, nullptr));
    if (task.m_error)
    {
        std::rethrow_exception(task.m_error);
    }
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
        OnSmallStack([&] {
            built->Open();
            truth = built->Evaluate();
            built->Close();
            built.Attach(nullptr);
        });
        EXPECT_EQ(testCase.m_expected, truth);
        EXPECT_TRUE(built.IsNull());
    }

    // Over the rows, as a filter.
    AutoPtr<AEBooleanExpr> condition = BoundCondition(LongInList("i"));
    AutoPtr<ETRelationalExpr> select(new ETSelect(AutoPtr<ETRelationalExpr>(m_scan.Detach()),
                                                  materializer.MaterializeBooleanExpr(condition.Get())));
    FerrowTest::OracleRows engine;
    OnSmallStack([&] {
        select->Open(ETRelationalExpr::Context());
        engine = FerrowTest::ReadAllRows(*select, {SQL_INTEGER, SQL_BIGINT, SQL_DOUBLE, SQL_VARCHAR});
        select->Close();
        select.Attach(nullptr);
    });
    EXPECT_EQ("", FerrowTest::DescribeDifference(engine, m_sqlite.Query("SELECT * FROM g WHERE i >= 0")));
    EXPECT_LT(0u, engine.size());
}
