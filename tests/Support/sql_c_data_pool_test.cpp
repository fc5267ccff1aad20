// Application buffer holders and their pool: retyping, last-in-first-out
// reuse, failures and use from many threads.
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCDataPool.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"

#include "ExceptionTesting.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace Tavro::Support;
using FerrowTest::RaisedKey;

namespace {

// The members are declared in order of dependence: the pool refers to the factory and the factory
// to the utilities. Destruction runs in reverse, so the pool goes first.
class SqlCDataPoolTest : public ::testing::Test
{
protected:
    // The factory gets its utilities only after the pool has been constructed, but before a test
    // body can call Get.
    SqlCDataPoolTest() : m_pool(m_factory) { m_factory.SetSqlCDataTypeUtilities(&m_utilities); }

    // Fills every field a retyping must clear.
    static void Use(SqlCData& io_data, void* in_buffer)
    {
        io_data.SetData(in_buffer);
        io_data.SetOffset(8);
        io_data.SetConvertedLength(5);
        io_data.SetNull(true);
        io_data.SetBufferPresent(false);
        // Unlike the fields above, the data length is expected to outlive a retyping;
        // ReleasedHolderComesBackRetypedAndCleared checks for this value.
        io_data.SetDataLength(42);
    }

    SqlCDataTypeUtilities m_utilities;
    SqlCTypeMetadataFactory m_factory;
    SqlCDataPool m_pool;
};

} // namespace

TEST_F(SqlCDataPoolTest, NewHolderStartsEmpty)
{
    AutoPtr<SqlCData> data = m_pool.Get(SQL_C_SLONG);
    EXPECT_EQ(nullptr, data->GetData());
    EXPECT_EQ(0u, data->GetDataLength());
    EXPECT_EQ(0u, data->GetOffset());
    EXPECT_EQ(0u, data->GetConvertedLength());
    EXPECT_FALSE(data->IsNull());
    EXPECT_TRUE(data->IsBufferPresent());
    EXPECT_EQ(TDW_C_SLONG, data->GetMetadata()->GetTDWType());
    // The count covers idle holders only, not the one handed out here.
    EXPECT_EQ(0u, m_pool.GetPooledCount());
}

TEST_F(SqlCDataPoolTest, ReleasedHolderComesBackRetypedAndCleared)
{
    char buffer[16] = {};
    AutoPtr<SqlCData> data = m_pool.Get(SQL_C_SLONG);
    // Release empties the AutoPtr, so the raw pointer is kept to recognise the same holder later.
    // It is only compared, not followed.
    SqlCData* const holder = data.Get();
    Use(*data, buffer);
    m_pool.Release(data);
    EXPECT_TRUE(data.IsNull());
    EXPECT_EQ(1u, m_pool.GetPooledCount());

    AutoPtr<SqlCData> again = m_pool.Get(SQL_C_TYPE_TIMESTAMP);
    EXPECT_EQ(holder, again.Get());
    EXPECT_EQ(nullptr, again->GetData());
    EXPECT_EQ(0u, again->GetOffset());
    EXPECT_EQ(0u, again->GetConvertedLength());
    EXPECT_FALSE(again->IsNull());
    EXPECT_TRUE(again->IsBufferPresent());
    // The data length is the next user's to set; it survives.
    EXPECT_EQ(42u, again->GetDataLength());
    EXPECT_EQ(TDW_C_TYPE_TIMESTAMP, again->GetMetadata()->GetTDWType());
    EXPECT_EQ(SQL_C_TYPE_TIMESTAMP, again->GetMetadata()->GetSqlCType());
    EXPECT_EQ(0u, m_pool.GetPooledCount());
}

TEST_F(SqlCDataPoolTest, ReuseIsLastInFirstOut)
{
    AutoPtr<SqlCData> first = m_pool.Get(SQL_C_CHAR);
    AutoPtr<SqlCData> second = m_pool.Get(SQL_C_CHAR);
    SqlCData* const firstHolder = first.Get();
    SqlCData* const secondHolder = second.Get();
    m_pool.Release(first);
    m_pool.Release(second);
    // The temporary AutoPtr ends with this statement without a Release, so the holder does not
    // return to the pool and the next Get reaches the one released first.
    EXPECT_EQ(secondHolder, m_pool.Get(SQL_C_WCHAR).Get());
    EXPECT_EQ(firstHolder, m_pool.Get(SQL_C_WCHAR).Get());
}

TEST_F(SqlCDataPoolTest, SameCTypeKeepsTheMetadataObjectWithFreshDefaults)
{
    AutoPtr<SqlCData> data = m_pool.Get(SQL_C_TYPE_TIMESTAMP);
    const SqlCTypeMetadata* const metadata = data->GetMetadata();
    // Moves the precision away from its default, so that the check for 6 below shows a reset and
    // not just an untouched object.
    data->GetMetadata()->SetPrecision(3);
    m_pool.Release(data);

    AutoPtr<SqlCData> again = m_pool.Get(SQL_C_TYPE_TIMESTAMP);
    EXPECT_EQ(metadata, again->GetMetadata());
    EXPECT_EQ(6, again->GetMetadata()->GetPrecision());
}

TEST_F(SqlCDataPoolTest, UnknownCTypeDropsThePooledHolder)
{
    // The pool is empty here, so the error comes from creating a new holder; the second attempt
    // below fails while retyping a pooled one.
    EXPECT_EQ("InvalidArgumentParam", RaisedKey([&] { m_pool.Get(3); }));
    AutoPtr<SqlCData> data = m_pool.Get(SQL_C_DOUBLE);
    m_pool.Release(data);
    EXPECT_EQ("InvalidArgumentParam", RaisedKey([&] { m_pool.Get(3); }));
    // The failed Get had already taken the holder out and does not put it back, so a half-retyped
    // holder cannot reach a later caller.
    EXPECT_EQ(0u, m_pool.GetPooledCount());
}

TEST_F(SqlCDataPoolTest, HolderDetachesItsBufferWithoutFreeingIt)
{
    std::vector<char> buffer(32, 'x');
    // Built straight from the factory, without the pool. The vector owns the buffer throughout, so
    // detaching may only forget the pointer; freeing it would make the vector free it a second
    // time.
    SqlCData data(m_factory, SQL_C_BINARY);
    data.SetData(buffer.data());
    data.DetachBuffer();
    EXPECT_EQ(nullptr, data.GetData());
    EXPECT_EQ('x', buffer[0]);
}

TEST_F(SqlCDataPoolTest, SixteenThreadsShareThePool)
{
    constexpr int THREADS = 16;
    constexpr int ROUNDS = 2000;
    const int16_t cTypes[] = {SQL_C_CHAR, SQL_C_SLONG, SQL_C_TYPE_TIMESTAMP, SQL_C_NUMERIC};
    std::atomic<int> wrongState{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
    {
        threads.emplace_back([&, t] {
            char buffer[8];
            for (int round = 0; round < ROUNDS; ++round)
            {
                // Neighbouring threads start on different types and each thread changes type every
                // round, so holders keep being retyped. Thread 1 begins with SQL_C_SLONG, thread 2
                // with SQL_C_TYPE_TIMESTAMP.
                const int16_t cType = cTypes[(t + round) % 4];
                AutoPtr<SqlCData> data = m_pool.Get(cType);
                // Each holder goes back dirty from Use, so a missed reset, or a holder given to
                // two threads at once, can show up here. Failures are counted in an atomic and
                // checked once, after the threads have ended.
                if (data->GetMetadata()->GetSqlCType() != cType || nullptr != data->GetData() || data->IsNull())
                {
                    ++wrongState;
                }
                Use(*data, buffer);
                m_pool.Release(data);
            }
        });
    }
    for (std::thread& thread : threads)
    {
        // All threads must have ended before the counts are read and before the locals they
        // captured by reference go away.
        thread.join();
    }
    EXPECT_EQ(0, wrongState.load());
    // Never more holders than were out at once.
    EXPECT_GE(static_cast<size_t>(THREADS), m_pool.GetPooledCount());
    // Every Get is paired with a Release, so at least one holder is idle at the end.
    EXPECT_LE(1u, m_pool.GetPooledCount());
}

TEST_F(SqlCDataPoolTest, DefaultPoolUsesTheProcessWideFactory)
{
    // The default pool is given no factory, so both instances are installed before it is built.
    // The utilities are needed as well, because this factory is not handed any through
    // SetSqlCDataTypeUtilities.
    SingletonWrapperT<SqlCDataTypeUtilities>::SetInstance(new SqlCDataTypeUtilities());
    SingletonWrapperT<SqlCTypeMetadataFactory>::SetInstance(new SqlCTypeMetadataFactory());
    SqlCDataPool pool;
    EXPECT_EQ(TDW_C_UTINYINT, pool.Get(SQL_C_UTINYINT)->GetMetadata()->GetTDWType());
}

// Stands outside the fixture and therefore wires up its own utilities, factory and pool in the
// same order.
TEST(SqlCDataPoolDeathTest, ReleasingAnEmptyHolderEndsTheProcess)
{
    SqlCDataTypeUtilities utilities;
    SqlCTypeMetadataFactory factory;
    factory.SetSqlCDataTypeUtilities(&utilities);
    SqlCDataPool pool(factory);
    AutoPtr<SqlCData> empty;
    // The statement runs in a child process, which must die with a message containing IsNull on
    // its error output; the test process itself goes on.
    EXPECT_DEATH(pool.Release(empty), "IsNull");
}
