#pragma once

#include "Support/SharedObject.h"

#include <atomic>
#include <cstdint>

namespace Tavro {
namespace DSI {

// The memory context of a requester of temporary storage, shared by
// reference count among everything that works for the same query: its cancel
// flag, its query id (the key of the query's books in the memory manager) and
// its query time-out.
class IMemoryContext : public Support::ThreadSafeSharedObject
{
public:
    ~IMemoryContext() override = default;

    // The cancel flag itself, which another thread may set while a requester
    // waits for memory; a waiter reads its current value after every wake-up.
    virtual const std::atomic<bool>& IsCanceled() const = 0;

    // The query id: the same for every requester working for the query.
    virtual const void* GetQuerySpecificID() const = 0;

    // The query time-out in milliseconds; 0 means none.
    virtual uint32_t GetQueryTimeOut() const = 0;

    // Whether the requesters of this context take their memory beside the
    // memory limit where the limit has no room: their reservations, and the
    // blocks a store asks for at once, are granted at once, never waited
    // for; the blocks they grow by come from the limit like any other's (and
    // they swap when it is full). Catalog results are such requesters, so
    // that describing a table never waits for a result the application keeps
    // open.
    virtual bool IsOutsideBudget() const { return false; }
};

} // namespace DSI
} // namespace Tavro
