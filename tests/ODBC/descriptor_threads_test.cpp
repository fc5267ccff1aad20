// Descriptors used from several threads: copies in both directions between
// two explicit descriptors at once.
#include "descriptor_testing.h"

#include <atomic>
#include <thread>

using namespace Tavro::ODBC;
using namespace FerrowTest;
using Tavro::ODBC::HandleLockHolder;

namespace {

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class DescriptorThreadsTest : public DescriptorTest
{
};

TEST_F(DescriptorThreadsTest, CopiesInBothDirectionsAtOnceFinish)
{
    // The two descriptors bind different columns, 1 and 2, so their record counts differ before
    // the copies start and equal counts at the end are a result of copying.
    AppDescriptor& first = AllocDescriptor();
    AppDescriptor& second = AllocDescriptor();
    char buffer[8] = {};
    {
        // The inner block limits the lock to the binding, so it is not held once the threads
        // start.
        HandleLockHolder lock(first.GetCriticalSection());
        first.SqlBindCol(1, SQL_C_CHAR, 8, buffer, nullptr, nullptr);
    }
    {
        HandleLockHolder lock(second.GetCriticalSection());
        second.SqlBindCol(2, SQL_C_LONG, 4, buffer, nullptr, nullptr);
    }
    std::atomic<int> failures(0);
    const auto copy = [&](AppDescriptor& io_target, AppDescriptor& in_source) {
        for (int i = 0; i < 300; ++i)
        {
            // Failures are counted atomically by both threads and judged after the joins.
            if (SQL_SUCCESS != io_target.SQLCopyDesc(&in_source))
            {
                ++failures;
            }
        }
    };
    // If each copy held one descriptor while waiting for the other, the joins would never return.
    std::thread forward(copy, std::ref(second), std::ref(first));
    std::thread backward(copy, std::ref(first), std::ref(second));
    forward.join();
    backward.join();
    EXPECT_EQ(0, failures.load());
    // Both end as copies of one of the two.
    EXPECT_EQ(Read<int16_t>(first, 0, SQL_DESC_COUNT), Read<int16_t>(second, 0, SQL_DESC_COUNT));
}

} // namespace
