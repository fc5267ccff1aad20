#pragma once

#include "DSI/MemoryManagerSettings.h"
#include "Support/ConditionVariable.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace Tavro {
namespace DSI {

class IMemoryContext;

// One block of an in-memory file: zero-filled bytes of a fixed size. Made and
// freed only by the memory manager, which books it as its size + 32 bytes;
// held by its file in between.
class MemoryFileBlock
{
public:
    unsigned char* GetData() { return m_data.get(); }
    const unsigned char* GetData() const { return m_data.get(); }
    size_t GetBlockSize() const { return m_blockSize; }

private:
    friend class MemoryManager;

    explicit MemoryFileBlock(size_t in_blockSize);

    std::unique_ptr<unsigned char[]> m_data;
    size_t m_blockSize;
};

// The one process-wide authority over how much memory temporary storage may
// hold. Requesters (temporary tables, swap managers, the long-data cache,
// in-memory files, the SQL engine's sorts and joins) ask for grants in bytes
// under a requester token and the query id of their memory context, reserve
// ahead and wait (with the query's time-out, and cancellation) until others
// give memory back, and learn the memory strategy in force. Apart from the
// blocks of in-memory files the manager allocates nothing: it keeps the books.
//
// Calling order of a requester: GetUniqueMemoryToken; then ReserveBlocks and
// AllocateBlocks with useReservation (ReserveMax widens a reservation), or
// grants without reservation (AllocateBlocks without it,
// AllocateUnreservedBlock, IsMemoryAvailable first); ReleaseBlock for single
// releases, TransferAllocationBetweenRequesters to hand allocations over;
// ReleaseMemoryResources or ReleaseMemoryToken at the end. The query's books
// go with CleanupMemoryRecords when its memory context dies.
//
// Every operation may be called from any thread; the books are guarded by one
// lock, and only ReserveBlocks waits.
class MemoryManager
{
public:
    // The books of one requester token.
    struct MemoryUsage
    {
        const void* queryID;     // the query the token was first booked under
        uint64_t usedMemory;     // bytes allocated
        uint64_t reservedMemory; // bytes reserved and not yet allocated
        bool isOutsideBudget;    // its context's reservations are beside the limit
        uint64_t outsideMemory;  // of the bytes above, those booked beside the limit
    };

    // The books of one query.
    class Status
    {
    public:
        explicit Status(uint32_t in_remainingWaitTime = 0) : m_memoryUsage(0), m_remainingWaitTime(in_remainingWaitTime)
        {
        }

        uint64_t MemUsage() const { return m_memoryUsage; }
        const std::set<const void*>& Users() const { return m_users; }

        Status& operator-=(uint64_t in_bytes);

    private:
        friend class MemoryManager;

        uint64_t m_memoryUsage;
        uint32_t m_remainingWaitTime; // ms the query may still wait; 0: no limit
        std::set<const void*> m_users;
    };

    // The process's manager, made from the DSI driver's memory properties on
    // first use (the driver must exist by then). Making it also sets the swap
    // files' disk quota.
    static MemoryManager* GetInstance();

    static bool IsValidMemoryStrategy(uint16_t in_strategy);

    // The remaining wait budget of a query after in_elapsedMs since the start
    // of the current reservation call: reduced by the elapsed time, and 1 ms
    // rather than 0 (which would mean no limit) once it is spent. The elapsed
    // time is counted from the start of the call at every pass, so later
    // passes of one call spend the budget faster than the time passes.
    static uint32_t ReduceWaitBudget(uint32_t in_remainingWaitTime, uint64_t in_elapsedMs);

    // A manager of its own, for the process's singleton and for tests.
    explicit MemoryManager(const MemoryManagerSettings& in_settings);

    virtual ~MemoryManager();

    MemoryManager(const MemoryManager&) = delete;
    MemoryManager& operator=(const MemoryManager&) = delete;

    // Books in_size for the token if an unreserved grant passes now; never waits.
    virtual bool AllocateUnreservedBlock(const IMemoryContext& in_context, const void* in_token, uint64_t in_size);

    // A new zero-filled block of an in-memory file, or null when the budget
    // (or the process) has no room for it.
    virtual MemoryFileBlock* AllocateMemoryFileBlock(size_t in_blockSize);

    // Grants up to in_blockCount blocks (all of them from the reservation when
    // it covers them); returns the number granted. Never waits.
    virtual uint32_t AllocateBlocks(const IMemoryContext& in_context, const void* in_token, uint32_t in_blockCount,
                                    uint64_t in_blockSize, bool in_useReservation);

    // Gives back bytes allocated to the token.
    virtual void ReleaseBlock(const void* in_token, uint64_t in_size);

    // Frees a block of an in-memory file; null changes nothing. Always true.
    virtual bool ReleaseBlock(MemoryFileBlock* in_block);

    // Returns once in_blockCount x in_blockSize bytes are reserved for the
    // token, waiting within the query's time-out until others free enough.
    // Raises the memory error when the query would pass the limit, the
    // time-out error (HYT00) when the wait outlasts the query's time-out, and
    // OperationCanceledException when the context is cancelled while
    // waiting. A context outside the budget is granted at once.
    virtual void ReserveBlocks(const IMemoryContext& in_context, const void* in_reserveToken, uint32_t in_blockCount,
                               uint64_t in_blockSize);

    // Adds a third of the free memory to the token's reservation; returns the
    // bytes added.
    virtual uint64_t ReserveMax(const void* in_reserveToken);

    // Whether an unreserved grant of in_size would pass now.
    virtual bool IsMemoryAvailable(uint64_t in_size);

    virtual uint16_t GetMemoryStrategy() const;

    // The cap on resident blocks for a proposed count; 0 means no count cap.
    virtual uint64_t ChooseBlockCount(uint64_t in_proposedCount) const;

    // Whether temporary storage may overflow to swap files.
    virtual bool CanSwap() const;

    // Wakes every waiter, so that a cancelled one stops waiting.
    virtual void NotifyCancellation();

    // A token no requester holds: the last one released, else a new one.
    const void* GetUniqueMemoryToken();

    // Drops everything booked for the token and gives the token back.
    void ReleaseMemoryToken(const void* in_token);

    // Drops everything booked for the token; the token stays issued.
    void ReleaseMemoryResources(const void* in_token);

    // Moves allocated (never reserved) bytes from one token to another.
    void TransferAllocationBetweenRequesters(const void* in_sourceToken, const void* in_targetToken,
                                             const IMemoryContext& in_context, uint64_t in_bytesToTransfer);

    // Forgets the query's books; every token of the query must be released.
    void CleanupMemoryRecords(const void* in_queryID);

    // The books as they stand, for diagnostics and tests.
    uint64_t GetMaximumMemorySize() const { return m_maximumMemorySize; }
    uint64_t GetLowMemoryThreshold() const { return m_lowMemoryThreshold; }
    uint64_t GetAllocatedMemorySize() const;
    // False when the token has no record.
    bool GetTokenUsage(const void* in_token, MemoryUsage& out_usage) const;
    // False when the query has no status.
    bool GetQueryStatus(const void* in_queryID, Status& out_status) const;

private:
    bool PassesUnreservedTest(uint64_t in_size) const;
    // Of the token's allocated bytes, those booked beside the limit.
    static uint64_t OutsideUsed(const MemoryUsage& in_record);
    // Gives back in_size allocated bytes of the token, those within the limit
    // first; returns the bytes the limit regains.
    uint64_t GiveBackUsed(MemoryUsage& io_record, uint64_t in_size);
    MemoryUsage& GetOrCreateRecord(const void* in_token, const IMemoryContext& in_context);
    Status& GetOrCreateStatus(const void* in_queryID, uint32_t in_waitTime);
    Status& GetExistingStatus(const void* in_queryID);
    void ReleaseMemoryResourcesUnlocked(const void* in_token);
    void ReserveOutsideBudget(const IMemoryContext& in_context, const void* in_token, Status& io_status,
                              uint64_t in_request);
    void WaitForRoom(const IMemoryContext& in_context, const void* in_token, Status& io_status, uint64_t in_request);
    void RemoveToken(const void* in_token);

    const uint16_t m_strategy;
    const uint64_t m_maximumMemorySize;
    const uint64_t m_lowMemoryThreshold;
    uint64_t m_allocatedMemorySize;
    std::map<const void*, MemoryUsage> m_memoryUsageMap;
    std::map<const void*, Status> m_statusMap;

    // Released tokens, reissued last released first, and the last new token.
    std::vector<uintptr_t> m_tokenPool;
    uintptr_t m_nextToken;

    // Guards everything above; its condition wakes reservations that wait.
    mutable Support::ConditionVariable m_lock;
};

} // namespace DSI
} // namespace Tavro
