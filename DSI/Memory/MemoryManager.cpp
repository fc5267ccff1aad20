/*
 * Shares one memory limit among queries and keeps the books for it. Requesters identify themselves
 * by token: each token has a record of used and reserved bytes, and each query has a status that
 * sums its tokens and its waiting requests. Memory comes either at once, as an unreserved grant,
 * or through ReserveBlocks, which may wait and is later turned into use by AllocateBlocks.
 * Requesters outside the budget are booked beside the limit. One lock guards all the books, and
 * releases wake the waiting threads. A query's tokens must be released before
 * CleanupMemoryRecords.
 */
#include "DSI/MemoryManager.h"

#include "DSI/DSIException.h"
#include "DSI/IMemoryContext.h"
#include "DSI/OperationCanceledException.h"
#include "DSI/SwapFile.h"
#include "Support/CriticalSectionLock.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/InternalErrors.h"
#include "Support/Tavro.h"
#include "Support/ThreadSafeLazy.h"
#include "Tools/trace.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <new>

namespace Tavro {
namespace DSI {

namespace {

// Bookkeeping size of a block of an in-memory file, on top of its bytes.
const uint64_t MEMORY_FILE_BLOCK_OVERHEAD = 32;

const uint16_t STRATEGY_MEMORY_ONLY = 1;
const uint16_t STRATEGY_NO_BLOCK_CAP = 3;

[[noreturn]] void RaiseMemoryError()
{
    TAVROTHROW(DSIException(Support::DIAG_GENERAL_ERROR, Support::tavro_wstring(L"DSIMemAllocErr")));
}

// A wait for memory that outlasted the query's time-out is the query's
// time-out, as the application set it, not a lack of memory.
[[noreturn]] void RaiseWaitTimedOut()
{
    TAVROTHROW(DSIException(Support::DIAG_TIMEOUT_EXPIRED, Support::tavro_wstring(L"DSIMemWaitTimeOut")));
}

// A request too large for 64 bits saturates: it can never be granted, which
// is the right answer for it.
uint64_t SaturatingProduct(uint64_t in_count, uint64_t in_size)
{
    // Dividing first finds the overflow without causing it, and the test for zero protects the
    // division. A count of 3 with a size of 2^63 saturates.
    if (0 != in_count && in_size > std::numeric_limits<uint64_t>::max() / in_count)
    {
        return std::numeric_limits<uint64_t>::max();
    }
    return in_count * in_size;
}

const void* TokenOf(uintptr_t in_value)
{
    return reinterpret_cast<const void*>(in_value);
}

class MemoryManagerSingleton : public Support::ThreadSafeLazy<MemoryManager, MemoryManagerSingleton>
{
protected:
    using Support::ThreadSafeLazy<MemoryManager, MemoryManagerSingleton>::DoCreateInstance;

    // Settings are read once, when the manager is first asked for. The swap file limit is set
    // before the manager is handed out, so it is in force for the manager's users.
    MemoryManager* DoCreateInstance() override
    {
        const MemoryManagerSettings settings = MemoryManagerSettings::ReadFromDriver();
        Support::SwapFile::SetSwapFileLimit(settings.m_swapDiskLimit);
        return new MemoryManager(settings);
    }
};

MemoryManagerSingleton g_singleton;

} // namespace

// Blocks and statuses -------------------------------------------------------------------------------

MemoryFileBlock::MemoryFileBlock(size_t in_blockSize)
    : m_data(new unsigned char[in_blockSize]()), m_blockSize(in_blockSize)
{
    TAVRO_ASSERT(0 < in_blockSize);
}

// The amounts are unsigned: taking away more than was booked would wrap to a huge usage, hence the
// assertion first.
MemoryManager::Status& MemoryManager::Status::operator-=(uint64_t in_bytes)
{
    TAVRO_ASSERT(m_memoryUsage >= in_bytes);
    m_memoryUsage -= in_bytes;
    return *this;
}

// Creation ------------------------------------------------------------------------------------------

MemoryManager* MemoryManager::GetInstance()
{
    return g_singleton.GetInstance();
}

bool MemoryManager::IsValidMemoryStrategy(uint16_t in_strategy)
{
    return 1 <= in_strategy && in_strategy <= 3;
}

// A budget of 0 stays 0, while one that runs out becomes 1, so the two cases remain distinct. 500
// less 120 elapsed gives 380; 500 less 700 gives 1.
uint32_t MemoryManager::ReduceWaitBudget(uint32_t in_remainingWaitTime, uint64_t in_elapsedMs)
{
    if (0 == in_remainingWaitTime)
    {
        return 0;
    }
    return in_remainingWaitTime > in_elapsedMs ? static_cast<uint32_t>(in_remainingWaitTime - in_elapsedMs) : 1;
}

// The threshold is cut down to the limit, so a total below the threshold is also below the limit
// and the subtraction in PassesUnreservedTest cannot wrap.
MemoryManager::MemoryManager(const MemoryManagerSettings& in_settings)
    : m_strategy(in_settings.m_strategy),
      m_maximumMemorySize(in_settings.m_maximumMemorySize),
      m_lowMemoryThreshold(std::min(in_settings.m_lowMemoryThreshold, in_settings.m_maximumMemorySize)),
      m_allocatedMemorySize(0),
      m_nextToken(0)
{
    TAVRO_ASSERT(IsValidMemoryStrategy(m_strategy));
}

MemoryManager::~MemoryManager() = default;

// Grants --------------------------------------------------------------------------------------------

bool MemoryManager::PassesUnreservedTest(uint64_t in_size) const
{
    // The threshold is compared with the total before the grant. With limit 1000, threshold 800
    // and 790 allocated, a request for 200 passes and brings the total to 990; after that even one
    // byte is refused until memory is released.
    return m_allocatedMemorySize < m_lowMemoryThreshold && m_maximumMemorySize - m_allocatedMemorySize >= in_size;
}

// Finds the token's record or makes an empty one; the caller must hold m_lock. A token belongs to
// one query for as long as its record lives, so a different query ID is an error. Whether the
// record is outside the budget is fixed when it is created.
MemoryManager::MemoryUsage& MemoryManager::GetOrCreateRecord(const void* in_token, const IMemoryContext& in_context)
{
    const void* queryID = in_context.GetQuerySpecificID();
    if (nullptr == in_token)
    {
        TAVRO_TRACE(1, "Received NULL reserve token (Query ID %p)", queryID);
        RaiseMemoryError();
    }
    auto found = m_memoryUsageMap.find(in_token);
    if (m_memoryUsageMap.end() != found)
    {
        if (found->second.queryID != queryID)
        {
            TAVRO_TRACE(1, "Unexpected query ID for reserve token %p: Expected %p, Got %p", in_token,
                        found->second.queryID, queryID);
            RaiseMemoryError();
        }
        return found->second;
    }
    TAVRO_TRACE(2, "Creating record for reserve token %p with query ID %p", in_token, queryID);
    return m_memoryUsageMap.emplace(in_token, MemoryUsage{queryID, 0, 0, in_context.IsOutsideBudget(), 0})
        .first->second;
}

MemoryManager::Status& MemoryManager::GetOrCreateStatus(const void* in_queryID, uint32_t in_waitTime)
{
    // emplace leaves an existing status untouched, so the wait time counts only in the call that
    // creates it.
    return m_statusMap.emplace(in_queryID, Status(in_waitTime)).first->second;
}

MemoryManager::Status& MemoryManager::GetExistingStatus(const void* in_queryID)
{
    auto found = m_statusMap.find(in_queryID);
    TAVRO_ASSERT(m_statusMap.end() != found);
    return found->second;
}

// outsideMemory covers reserved and used bytes together; taking off the reserved part leaves the
// used bytes that were booked beside the limit.
uint64_t MemoryManager::OutsideUsed(const MemoryUsage& in_record)
{
    // A context outside the budget books its reservations beside the limit.
    const uint64_t outsideReserved = in_record.isOutsideBudget ? in_record.reservedMemory : 0;
    TAVRO_ASSERT(in_record.outsideMemory >= outsideReserved);
    return in_record.outsideMemory - outsideReserved;
}

// Bytes within the limit are given back before those beside it, so that waiting requests profit
// first. With 100 used, 30 of them outside, returning 80 takes 70 from the limit and 10 from
// outside, leaving 20 used, all outside. The result is the share that the limit got back.
uint64_t MemoryManager::GiveBackUsed(MemoryUsage& io_record, uint64_t in_size)
{
    TAVRO_ASSERT(io_record.usedMemory >= in_size);
    const uint64_t outsideUsed = OutsideUsed(io_record);
    const uint64_t withinUsed = io_record.usedMemory - outsideUsed;
    const uint64_t fromLimit = std::min(in_size, withinUsed);
    io_record.usedMemory -= in_size;
    io_record.outsideMemory -= in_size - fromLimit;
    TAVRO_ASSERT(m_allocatedMemorySize >= fromLimit);
    m_allocatedMemorySize -= fromLimit;
    return fromLimit;
}

bool MemoryManager::AllocateUnreservedBlock(const IMemoryContext& in_context, const void* in_token, uint64_t in_size)
{
    Support::CriticalSectionLock lock(m_lock);
    // The test comes before the record is made, so a refused request leaves no trace in the books.
    if (!PassesUnreservedTest(in_size))
    {
        return false;
    }
    MemoryUsage& record = GetOrCreateRecord(in_token, in_context);
    Status& status = GetOrCreateStatus(in_context.GetQuerySpecificID(), 0);
    m_allocatedMemorySize += in_size;
    record.usedMemory += in_size;
    status.m_memoryUsage += in_size;
    status.m_users.insert(in_token);
    return true;
}

// The answer holds only for the moment: the lock is released on return, and another thread may
// take the memory before the caller asks for it.
bool MemoryManager::IsMemoryAvailable(uint64_t in_size)
{
    if (0 == in_size)
    {
        TAVROTHROW_INVALID_ARG_AT(L"MemoryManager");
    }
    Support::CriticalSectionLock lock(m_lock);
    return PassesUnreservedTest(in_size);
}

// These blocks count in the total alone, with no token or query behind them. Null means refused,
// either by the limits or by the system.
MemoryFileBlock* MemoryManager::AllocateMemoryFileBlock(size_t in_blockSize)
{
    if (0 == in_blockSize)
    {
        TAVROTHROW_INVALID_ARG_AT(L"MemoryManager");
    }
    // The overhead is added only where the sum fits in 64 bits; otherwise the request saturates
    // instead of wrapping to a small number.
    const uint64_t request = in_blockSize > std::numeric_limits<uint64_t>::max() - MEMORY_FILE_BLOCK_OVERHEAD
                                 ? std::numeric_limits<uint64_t>::max()
                                 : in_blockSize + MEMORY_FILE_BLOCK_OVERHEAD;
    Support::CriticalSectionLock lock(m_lock);
    if (!PassesUnreservedTest(request))
    {
        TAVRO_TRACE(1,
                    "Alloc failed. m_allocatedMemorySize=%llu, m_lowMemoryThreshold=%llu m_maximumMemorySize=%llu "
                    "requestSize=%llu (in_blockSize=%zu)",
                    static_cast<unsigned long long>(m_allocatedMemorySize),
                    static_cast<unsigned long long>(m_lowMemoryThreshold),
                    static_cast<unsigned long long>(m_maximumMemorySize), static_cast<unsigned long long>(request),
                    in_blockSize);
        return nullptr;
    }
    MemoryFileBlock* block = nullptr;
    try
    {
        block = new MemoryFileBlock(in_blockSize);
    }
    catch (const std::bad_alloc&)
    {
        TAVRO_TRACE(1, "std::bad_alloc on alloc of %llu (in_blockSize=%zu)", static_cast<unsigned long long>(request),
                    in_blockSize);
        return nullptr;
    }
    // Booked only once the block exists, so a failed allocation needs no correction. The lock has
    // been held since the test, so no other grant can have slipped in between.
    m_allocatedMemorySize += request;
    return block;
}

bool MemoryManager::ReleaseBlock(MemoryFileBlock* in_block)
{
    Support::CriticalSectionLock lock(m_lock);
    if (nullptr == in_block)
    {
        return true;
    }
    // Must be the same sum that AllocateMemoryFileBlock booked, or the total would drift.
    const uint64_t booked = in_block->GetBlockSize() + MEMORY_FILE_BLOCK_OVERHEAD;
    TAVRO_ASSERT(m_allocatedMemorySize >= booked);
    m_allocatedMemorySize -= booked;
    delete in_block;
    m_lock.NotifyAll();
    return true;
}

// Returns the number of blocks granted, which may be fewer than asked for and even 0; it does not
// wait. With the reservation flag, the request is first met from what the token has reserved.
uint32_t MemoryManager::AllocateBlocks(const IMemoryContext& in_context, const void* in_token, uint32_t in_blockCount,
                                       uint64_t in_blockSize, bool in_useReservation)
{
    if (0 == in_blockCount || 0 == in_blockSize)
    {
        TAVROTHROW_INVALID_ARG_AT(L"MemoryManager");
    }
    Support::CriticalSectionLock lock(m_lock);
    MemoryUsage& record = GetOrCreateRecord(in_token, in_context);
    // The flag needs a reservation that is still there; a token whose reservation is used up must
    // ask without it.
    if (in_useReservation && 0 == record.reservedMemory)
    {
        TAVRO_TRACE(1,
                    "Trying to allocate the reserved space twice or to allocate unreserved memory for reserve token %p",
                    in_token);
        RaiseMemoryError();
    }
    const uint64_t total = SaturatingProduct(in_blockCount, in_blockSize);
    TAVRO_TRACE(2,
                "The reserve flag was set to %d so %llu was reserved and %llu is being requested for reserve token %p",
                in_useReservation ? 1 : 0, static_cast<unsigned long long>(record.reservedMemory),
                static_cast<unsigned long long>(total), in_token);
    if (in_useReservation)
    {
        // Reserved bytes just become used ones. Total and query status already include them, so
        // neither changes, and any rest stays reserved.
        if (record.reservedMemory >= total)
        {
            record.reservedMemory -= total;
            record.usedMemory += total;
            return in_blockCount;
        }
        // Too small a reservation goes back whole; the request is then served
        // like one without reservation.
        GetExistingStatus(record.queryID) -= record.reservedMemory;
        if (record.isOutsideBudget)
        {
            record.outsideMemory -= record.reservedMemory;
        }
        else
        {
            m_allocatedMemorySize -= record.reservedMemory;
        }
        record.reservedMemory = 0;
    }
    // Whole blocks only: with 1000 bytes free and blocks of 300, a request for 5 gets 3 and books
    // 900 bytes.
    const uint64_t available = (m_maximumMemorySize - m_allocatedMemorySize) / in_blockSize;
    const uint32_t granted = static_cast<uint32_t>(std::min<uint64_t>(in_blockCount, available));
    const uint64_t bytes = granted * in_blockSize;
    Status& status = GetOrCreateStatus(record.queryID, 0);
    m_allocatedMemorySize += bytes;
    status.m_memoryUsage += bytes;
    status.m_users.insert(in_token);
    record.usedMemory += bytes;
    if (in_context.IsOutsideBudget() && granted < in_blockCount)
    {
        // The few blocks a requester outside the budget asks for at once (the
        // minimum of a store made from another, as a sort makes them) are
        // granted whole: what the limit has no room for is booked beside it.
        const uint64_t beside = total - bytes;
        status.m_memoryUsage += beside;
        record.usedMemory += beside;
        record.outsideMemory += beside;
        return in_blockCount;
    }
    return granted;
}

// Gives back part or all of what the token uses; its record stays, even at zero, until the token's
// resources are released.
void MemoryManager::ReleaseBlock(const void* in_token, uint64_t in_size)
{
    Support::CriticalSectionLock lock(m_lock);
    auto found = m_memoryUsageMap.find(in_token);
    if (m_memoryUsageMap.end() == found)
    {
        TAVRO_TRACE(1, "No entry in m_memoryUsageMap for reserve token %p", in_token);
        RaiseMemoryError();
    }
    MemoryUsage& record = found->second;
    TAVRO_ASSERT(record.usedMemory >= in_size);
    TAVRO_TRACE(2, "Record shows %llu is used for token %p, and %llu is being freed.",
                static_cast<unsigned long long>(record.usedMemory), in_token, static_cast<unsigned long long>(in_size));
    Status& status = GetExistingStatus(record.queryID);
    status -= in_size;
    // Bytes booked beside the limit make no room for anyone, so waiters are woken only when the
    // limit got something back.
    if (0 < GiveBackUsed(record, in_size))
    {
        m_lock.NotifyAll();
    }
}

// Reservations --------------------------------------------------------------------------------------

void MemoryManager::ReserveBlocks(const IMemoryContext& in_context, const void* in_reserveToken, uint32_t in_blockCount,
                                  uint64_t in_blockSize)
{
    TAVRO_ASSERT(nullptr != in_reserveToken);
    if (0 == in_blockSize)
    {
        TAVROTHROW_INVALID_ARG_AT(L"MemoryManager");
    }
    Support::CriticalSectionLock lock(m_lock);
    const void* queryID = in_context.GetQuerySpecificID();
    const uint64_t request = SaturatingProduct(in_blockCount, in_blockSize);
    Status& status = GetOrCreateStatus(queryID, in_context.GetQueryTimeOut());
    if (in_context.IsOutsideBudget())
    {
        ReserveOutsideBudget(in_context, in_reserveToken, status, request);
        return;
    }
    // A request that would take its own query past the limit fails at once instead of waiting.
    // With limit 1000 and 700 in use by the query, 300 may wait for room but 400 is refused. The
    // first comparison keeps the subtraction in the second from wrapping.
    if (request > m_maximumMemorySize || status.m_memoryUsage > m_maximumMemorySize - request)
    {
        TAVRO_TRACE(1,
                    "Fulfilling request for %llu bytes for requester %p (Query ID %p, already consuming %llu bytes), "
                    "would exceed the memory limit (%llu bytes)",
                    static_cast<unsigned long long>(request), in_reserveToken, queryID,
                    static_cast<unsigned long long>(status.m_memoryUsage),
                    static_cast<unsigned long long>(m_maximumMemorySize));
        RaiseMemoryError();
    }
    // The waiting request already counts for its query, so that the query's
    // other requesters cannot together pass the limit meanwhile.
    status.m_memoryUsage += request;
    try
    {
        // Total and record are booked only after the wait, since until then the bytes are not
        // there to take.
        WaitForRoom(in_context, in_reserveToken, status, request);
        MemoryUsage& record = GetOrCreateRecord(in_reserveToken, in_context);
        status.m_users.insert(in_reserveToken);
        m_allocatedMemorySize += request;
        record.reservedMemory += request;
    }
    catch (...)
    {
        // Time-out, cancellation or a token of another query: the bytes counted in advance must
        // come off again, or the query would seem to use them until its status is removed.
        status -= request;
        throw;
    }
}

// Never waits and leaves m_allocatedMemorySize alone. Reserved and outside bytes grow by the same
// amount, so OutsideUsed gives the same result as before.
void MemoryManager::ReserveOutsideBudget(const IMemoryContext& in_context, const void* in_token, Status& io_status,
                                         uint64_t in_request)
{
    MemoryUsage& record = GetOrCreateRecord(in_token, in_context);
    TAVRO_ASSERT(record.isOutsideBudget);
    io_status.m_memoryUsage += in_request;
    io_status.m_users.insert(in_token);
    record.reservedMemory += in_request;
    record.outsideMemory += in_request;
}

// Returns once the request fits, with nothing booked yet. The caller must hold m_lock.
void MemoryManager::WaitForRoom(const IMemoryContext& in_context, const void* in_token, Status& io_status,
                                uint64_t in_request)
{
    const auto start = std::chrono::steady_clock::now();
    // The room is measured again after each wake-up, because another waiter may have taken what
    // was released.
    while (m_maximumMemorySize - m_allocatedMemorySize < in_request)
    {
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        io_status.m_remainingWaitTime = ReduceWaitBudget(io_status.m_remainingWaitTime, static_cast<uint64_t>(elapsed));
        TAVRO_TRACE(2,
                    "%llu bytes requested for requester %p (query ID %p), only %llu bytes available, waiting up to %u "
                    "milliseconds...",
                    static_cast<unsigned long long>(in_request), in_token, in_context.GetQuerySpecificID(),
                    static_cast<unsigned long long>(m_maximumMemorySize - m_allocatedMemorySize),
                    io_status.m_remainingWaitTime);
        if (!m_lock.Wait(io_status.m_remainingWaitTime))
        {
            TAVRO_TRACE(1, "Wait timed out for allocation of %llu bytes to requester %p (query ID %p)",
                        static_cast<unsigned long long>(in_request), in_token, in_context.GetQuerySpecificID());
            RaiseWaitTimedOut();
        }
        // Tested after waking, since NotifyCancellation wakes waiters even though no memory has
        // come free.
        if (in_context.IsCanceled().load())
        {
            TAVROTHROW(OperationCanceledException(Support::ODBC_ERROR, Support::tavro_wstring(L"OperationCanceled")));
        }
    }
}

// Adds a third of the free memory to the token's reservation and returns the number of bytes
// added. With 900 free it takes 300, and a second call would take 200, so something is left for
// others. The token must already have a record.
uint64_t MemoryManager::ReserveMax(const void* in_reserveToken)
{
    TAVRO_ASSERT(nullptr != in_reserveToken);
    Support::CriticalSectionLock lock(m_lock);
    auto found = m_memoryUsageMap.find(in_reserveToken);
    if (m_memoryUsageMap.end() == found)
    {
        TAVRO_TRACE(1, "The memory requester %p has not reserved before.", in_reserveToken);
        RaiseMemoryError();
    }
    if (found->second.isOutsideBudget)
    {
        // Such a requester takes nothing from the limit, so it gets no share of the free memory.
        return 0;
    }
    const uint64_t extra = (m_maximumMemorySize - m_allocatedMemorySize) / 3;
    Status& status = GetExistingStatus(found->second.queryID);
    TAVRO_ASSERT(status.m_users.count(in_reserveToken) > 0);
    m_allocatedMemorySize += extra;
    found->second.reservedMemory += extra;
    status.m_memoryUsage += extra;
    return extra;
}

// Transfers and releases ----------------------------------------------------------------------------

void MemoryManager::TransferAllocationBetweenRequesters(const void* in_sourceToken, const void* in_targetToken,
                                                        const IMemoryContext& in_context, uint64_t in_bytesToTransfer)
{
    if (in_sourceToken == in_targetToken)
    {
        TAVRO_TRACE(1, "Source & target tokens are equal (%p)", in_sourceToken);
        RaiseMemoryError();
    }
    Support::CriticalSectionLock lock(m_lock);
    auto found = m_memoryUsageMap.find(in_sourceToken);
    if (m_memoryUsageMap.end() == found)
    {
        TAVRO_TRACE(1, "No record for source token %p.", in_sourceToken);
        RaiseMemoryError();
    }
    MemoryUsage& source = found->second;
    if (source.usedMemory < in_bytesToTransfer)
    {
        TAVRO_TRACE(1,
                    "Source token %p (Query ID %p) doesn't have enough memory to transfer. Required: %llu Available: "
                    "%llu",
                    in_sourceToken, source.queryID, static_cast<unsigned long long>(in_bytesToTransfer),
                    static_cast<unsigned long long>(source.usedMemory));
        RaiseMemoryError();
    }
    MemoryUsage& target = GetOrCreateRecord(in_targetToken, in_context);
    // Bytes booked beside the limit stay beside it with the blocks they hold.
    const uint64_t beside = std::min(in_bytesToTransfer, OutsideUsed(source));
    // The checks that can raise an error come before the first booking, so a refused transfer
    // leaves the source's amounts unchanged.
    Status& sourceStatus = GetExistingStatus(source.queryID);
    TAVRO_ASSERT(sourceStatus.MemUsage() >= in_bytesToTransfer);
    Status& targetStatus = GetOrCreateStatus(target.queryID, 0);
    source.usedMemory -= in_bytesToTransfer;
    source.outsideMemory -= beside;
    sourceStatus -= in_bytesToTransfer;
    targetStatus.m_users.insert(in_targetToken);
    target.usedMemory += in_bytesToTransfer;
    target.outsideMemory += beside;
    targetStatus.m_memoryUsage += in_bytesToTransfer;
}

void MemoryManager::ReleaseMemoryResources(const void* in_token)
{
    Support::CriticalSectionLock lock(m_lock);
    ReleaseMemoryResourcesUnlocked(in_token);
}

// The caller must hold m_lock. Used and reserved bytes both go back, and the record is erased; a
// token without a record is ignored, so releasing twice does no harm to the books.
void MemoryManager::ReleaseMemoryResourcesUnlocked(const void* in_token)
{
    auto found = m_memoryUsageMap.find(in_token);
    if (m_memoryUsageMap.end() == found)
    {
        return;
    }
    const uint64_t amount = found->second.usedMemory + found->second.reservedMemory;
    auto status = m_statusMap.find(found->second.queryID);
    if (m_statusMap.end() != status)
    {
        status->second -= amount;
        status->second.m_users.erase(in_token);
    }
    else
    {
        // Only a record made by a call that then failed has no status; it
        // holds nothing.
        TAVRO_ASSERT(0 == amount);
    }
    TAVRO_ASSERT(amount >= found->second.outsideMemory);
    // Only this part was ever added to m_allocatedMemorySize; subtracting the whole amount would
    // free room that does not exist.
    const uint64_t withinLimit = amount - found->second.outsideMemory;
    m_memoryUsageMap.erase(found);
    if (0 != withinLimit)
    {
        TAVRO_ASSERT(m_allocatedMemorySize >= withinLimit);
        m_allocatedMemorySize -= withinLimit;
        m_lock.NotifyAll();
    }
}

// Ends the books of a query. An unknown ID is ignored, but tokens still registered abort the
// process, as their records would point to a status that is gone.
void MemoryManager::CleanupMemoryRecords(const void* in_queryID)
{
    Support::CriticalSectionLock lock(m_lock);
    auto found = m_statusMap.find(in_queryID);
    if (m_statusMap.end() == found)
    {
        return;
    }
    if (!found->second.m_users.empty())
    {
        TAVRO_TRACE(1, "Status map for query ID %p still contains %zu sub-requesters.", in_queryID,
                    found->second.m_users.size());
        Support::tavro_abort(__func__, __FILE__, __LINE__, "Status map still contains sub-requesters.");
    }
    m_statusMap.erase(found);
}

// The cancel flag must be set before this call: a waiter that wakes and finds it unset goes back
// to waiting.
void MemoryManager::NotifyCancellation()
{
    Support::CriticalSectionLock lock(m_lock);
    m_lock.NotifyAll();
}

// Tokens --------------------------------------------------------------------------------------------

const void* MemoryManager::GetUniqueMemoryToken()
{
    const void* token = nullptr;
    {
        Support::CriticalSectionLock lock(m_lock);
        if (m_tokenPool.empty())
        {
            // The counter is raised first, so tokens start at 1 and are not null, which
            // GetOrCreateRecord refuses. A token is just a number in pointer form and must not be
            // dereferenced.
            token = TokenOf(++m_nextToken);
        }
        else
        {
            token = TokenOf(m_tokenPool.back());
            m_tokenPool.pop_back();
        }
    }
    TAVRO_TRACE(2, "Allocating memory token %p", token);
    return token;
}

void MemoryManager::ReleaseMemoryToken(const void* in_token)
{
    TAVRO_TRACE(2, "Releasing memory token %p", in_token);
    Support::CriticalSectionLock lock(m_lock);
    // The record goes before the number returns to the pool, under one lock; otherwise a new
    // holder could inherit the old bookings.
    ReleaseMemoryResourcesUnlocked(in_token);
    RemoveToken(in_token);
}

void MemoryManager::RemoveToken(const void* in_token)
{
    const uintptr_t value = reinterpret_cast<uintptr_t>(in_token);
    TAVRO_ASSERT(0 != value);
    TAVRO_ASSERT(value <= m_nextToken);
    // A token released twice would be handed to two requesters, who would then share one record.
    TAVRO_ASSERT(m_tokenPool.end() == std::find(m_tokenPool.begin(), m_tokenPool.end(), value));
    m_tokenPool.push_back(value);
}

// Strategy and books --------------------------------------------------------------------------------

uint16_t MemoryManager::GetMemoryStrategy() const
{
    return m_strategy;
}

// Strategies 1 and 3 give 0 whatever is proposed; strategy 2 passes the proposal through.
uint64_t MemoryManager::ChooseBlockCount(uint64_t in_proposedCount) const
{
    return (STRATEGY_MEMORY_ONLY == m_strategy || STRATEGY_NO_BLOCK_CAP == m_strategy) ? 0 : in_proposedCount;
}

bool MemoryManager::CanSwap() const
{
    return STRATEGY_MEMORY_ONLY != m_strategy;
}

uint64_t MemoryManager::GetAllocatedMemorySize() const
{
    Support::CriticalSectionLock lock(m_lock);
    return m_allocatedMemorySize;
}

// Copies the record under the lock, so its fields belong together. For an unknown token the output
// is left as it was.
bool MemoryManager::GetTokenUsage(const void* in_token, MemoryUsage& out_usage) const
{
    Support::CriticalSectionLock lock(m_lock);
    auto found = m_memoryUsageMap.find(in_token);
    if (m_memoryUsageMap.end() == found)
    {
        return false;
    }
    out_usage = found->second;
    return true;
}

// The copied usage includes reserved bytes and requests still waiting for room, not just memory in
// use.
bool MemoryManager::GetQueryStatus(const void* in_queryID, Status& out_status) const
{
    Support::CriticalSectionLock lock(m_lock);
    auto found = m_statusMap.find(in_queryID);
    if (m_statusMap.end() == found)
    {
        return false;
    }
    out_status = found->second;
    return true;
}

} // namespace DSI
} // namespace Tavro
