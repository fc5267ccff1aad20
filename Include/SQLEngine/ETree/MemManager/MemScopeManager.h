#pragma once

#include "Support/AutoPtr.h"

#include <cstdint>
#include <list>
#include <map>
#include <vector>

namespace Tavro {
namespace SQLEngine {

class IMemManagerAgent;
class IMemoryConsumer;

// The memory budget of one scope of a statement: the consumers made inside
// it (a correlated subquery's consumers form a child scope, filled again at
// every re-evaluation). Each consumer gets its minimum, then offers of the
// surplus in turn; bytes given back go to the consumers still wanting more.
class MemScopeManager
{
public:
    // Offers go out in whole units of this size while they can.
    static constexpr uint64_t OFFER_UNIT = 1048576;

    // Registers an agent with every consumer, in order, and takes the child
    // scopes over (leaving null entries in the caller's vector).
    MemScopeManager(const std::vector<IMemoryConsumer*>& in_consumers,
                    Support::AutoVector<MemScopeManager>& io_children);
    ~MemScopeManager();

    MemScopeManager(const MemScopeManager&) = delete;
    MemScopeManager& operator=(const MemScopeManager&) = delete;

    // The consumers' minimums and their count, child scopes included.
    uint64_t GetRequiredMemory() const;
    uint32_t GetNumConsumer() const;

    // Budgets every consumer of the tree its minimum plus the share.
    void Assign(uint64_t in_share);
    // Hands this scope's budget to its consumers; nothing of it may be out.
    void Allocate();
    // Offers the available bytes to the active consumers in turn.
    void AssignExtraMemToConsumer();

    uint64_t GetTotal() const { return m_total; }
    uint64_t GetAvailable() const { return m_available; }

private:
    friend class MemManagerAgentImpl;

    typedef std::list<IMemoryConsumer*> ActiveList;

    IMemoryConsumer* ConsumerOf(IMemManagerAgent* in_agent) const;
    uint64_t Require(IMemManagerAgent* in_agent, uint64_t in_bytes);
    void Recycle(IMemManagerAgent* in_agent, uint64_t in_bytes);
    uint64_t OwnRequiredMemory() const;
    // Offers to the consumer at the cursor and moves the cursor on; a
    // consumer that takes less than offered leaves the active list.
    uint64_t OfferAtCursor(uint64_t in_offer);
    void RemoveActive(ActiveList::iterator in_position);
    // Offers of in_offer each to up to in_count consumers, while at least
    // in_offer is available.
    void OfferInTurn(uint64_t in_offer, size_t in_count);

    std::vector<IMemoryConsumer*> m_consumers;
    ActiveList m_activeList;
    std::map<IMemManagerAgent*, IMemoryConsumer*> m_agentMap;
    uint64_t m_total;
    uint64_t m_available;
    ActiveList::iterator m_cursor;
    Support::AutoVector<MemScopeManager> m_children;
};

} // namespace SQLEngine
} // namespace Tavro
