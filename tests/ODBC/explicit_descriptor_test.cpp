// Explicit application descriptors shared by statements: the ARD of two
// statements, the ARD and APD of one with one role replaced, and a
// descriptor freed while another thread reads through it.
#include "descriptor_testing.h"

#include "ODBC/ObjectHandles.h"

#include <atomic>
#include <thread>

using namespace Tavro::ODBC;
using namespace FerrowTest;
using Tavro::ODBC::HandleLockHolder;

namespace {

class ExplicitDescriptorTest : public DescriptorTest
{
protected:
    // As the export frees it: from inside its own call on the handle.
    void Free(ExplicitAppDescriptor& io_descriptor)
    {
        void* const handle = io_descriptor.GetHandle();
        HandleCall<Descriptor> call(handle);
        m_connection.GetCurrentState()->SQLFreeHandle(m_connection, SQL_HANDLE_DESC, handle);
    }

    static void Use(Statement& io_statement, int32_t in_attribute, AppDescriptor& in_descriptor)
    {
        EXPECT_EQ(SQL_SUCCESS, io_statement.SQLSetStmtAttrW(in_attribute, in_descriptor.GetHandle(), 0));
    }
};

TEST_F(ExplicitDescriptorTest, FreeingTheARDOfTwoStatementsReturnsBothToTheirOwn)
{
    Statement& first = NewStatement();
    Statement& second = NewStatement();
    ExplicitAppDescriptor& shared = AllocDescriptor();
    Use(first, SQL_ATTR_APP_ROW_DESC, shared);
    Use(second, SQL_ATTR_APP_ROW_DESC, shared);
    EXPECT_EQ(&shared, first.GetARD());
    EXPECT_TRUE(shared.HasListener(&first));
    EXPECT_TRUE(shared.HasListener(&second));
    Free(shared);
    EXPECT_EQ(first.GetImplicitARD(), first.GetARD());
    EXPECT_EQ(second.GetImplicitARD(), second.GetARD());
}

TEST_F(ExplicitDescriptorTest, ADescriptorInBothRolesIsHeardUntilItLeavesTheLast)
{
    Statement& statement = NewStatement();
    ExplicitAppDescriptor& both = AllocDescriptor();
    Use(statement, SQL_ATTR_APP_ROW_DESC, both);
    Use(statement, SQL_ATTR_APP_PARAM_DESC, both);
    // Replacing one role keeps the statement listening for the other.
    EXPECT_EQ(SQL_SUCCESS, statement.SQLSetStmtAttrW(SQL_ATTR_APP_ROW_DESC, nullptr, 0));
    EXPECT_EQ(statement.GetImplicitARD(), statement.GetARD());
    EXPECT_TRUE(both.HasListener(&statement));
    Free(both);
    EXPECT_EQ(statement.GetImplicitAPD(), statement.GetAPD());

    ExplicitAppDescriptor& again = AllocDescriptor();
    Use(statement, SQL_ATTR_APP_PARAM_DESC, again);
    EXPECT_EQ(SQL_SUCCESS, statement.SQLSetStmtAttrW(SQL_ATTR_APP_PARAM_DESC, nullptr, 0));
    EXPECT_FALSE(again.HasListener(&statement));
}

TEST_F(ExplicitDescriptorTest, FreeingWaitsForACallReadingThroughTheDescriptor)
{
    Statement& statement = NewStatement();
    ExplicitAppDescriptor& ard = AllocDescriptor();
    char buffer[8] = {};
    {
        HandleLockHolder lock(ard.GetCriticalSection());
        ard.SqlBindCol(1, SQL_C_CHAR, 8, buffer, nullptr, nullptr);
    }
    Use(statement, SQL_ATTR_APP_ROW_DESC, ard);
    std::atomic<bool> reading(false);
    std::atomic<int> reads(0);
    // As a fetch does: the statement's lock, then the ARD's, while the
    // records are read.
    std::thread fetch([&]() {
        HandleLockHolder statementLock(statement.GetCriticalSection());
        AppDescriptor* inUse = statement.GetARD();
        HandleLockHolder descriptorLock(inUse->GetCriticalSection());
        reading = true;
        for (int i = 0; i < 2000; ++i)
        {
            void* data = nullptr;
            inUse->GetNonStringField(1, SQL_DESC_DATA_PTR, &data);
            reads += (buffer == data) ? 1 : 0;
        }
    });
    while (!reading)
    {
        std::this_thread::yield();
    }
    Free(ard);
    fetch.join();
    EXPECT_EQ(2000, reads.load());
    EXPECT_EQ(statement.GetImplicitARD(), statement.GetARD());
}

} // namespace
