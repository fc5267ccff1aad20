// WAIT FOR CANCEL of the test driver's sample data: the execution holds
// until another thread cancels the statement, then fails as cancelled.
#include "TestDSIDriver.h"
#include "sample_data_testing.h"

#include <atomic>
#include <thread>

using namespace FerrowTest;

namespace {

TEST_F(SampleDataTest, WaitForCancelHoldsUntilAnotherThreadCancels)
{
    std::atomic<SQLRETURN> code(SQL_SUCCESS);
    std::thread runner([&] { code = ExecDirect("SELECT 1; WAIT FOR CANCEL"); });
    while (0 == TestDriverScript::s_waitingForCancel)
    {
        std::this_thread::yield();
    }
    EXPECT_EQ(SQL_SUCCESS, SQLCancel(m_statement));
    runner.join();

    EXPECT_EQ(SQL_ERROR, code.load());
    EXPECT_EQ(std::vector<std::string>{"HY008 Operation canceled."}, Records());
    EXPECT_EQ(0, TestDriverScript::s_waitingForCancel.load());
    // The statement is free for the next one.
    EXPECT_EQ((std::vector<std::string>{"c1", "2"}), Outcome("SELECT 2"));
}

} // namespace
