#include "SQLEngine/ETree/MemManager/MemScopeManager.h"

#include "SQLEngine/ETree/MemManager/IMemoryConsumer.h"
#include "SQLEngine/ETree/MemManager/MemManagerAgentImpl.h"
#include "Support/Tavro.h"

#include <iterator>

namespace Tavro {
namespace SQLEngine {

MemScopeManager::MemScopeManager(const std::vector<IMemoryConsumer*>& in_consumers,
                                 Support::AutoVector<MemScopeManager>& io_children)
    : m_consumers(in_consumers), m_total(0), m_available(0), m_cursor(m_activeList.end())
{
    try
    {
        for (IMemoryConsumer* consumer : m_consumers)
        {
            Support::AutoPtr<MemManagerAgentImpl> agent(new MemManagerAgentImpl(this));
            consumer->RegisterManagerAgent(agent.Get());
            m_agentMap[agent.Get()] = consumer;
            agent.Detach();
        }
        for (size_t i = 0; i < io_children.size(); ++i)
        {
            if (io_children[i])
            {
                m_children.TakeOwnership(io_children.Detach(i));
            }
        }
    }
    catch (...)
    {
        for (const auto& entry : m_agentMap)
        {
            delete entry.first;
        }
        throw;
    }
}

MemScopeManager::~MemScopeManager()
{
    for (const auto& entry : m_agentMap)
    {
        delete entry.first;
    }
}

uint64_t MemScopeManager::OwnRequiredMemory() const
{
    uint64_t required = 0;
    for (const IMemoryConsumer* consumer : m_consumers)
    {
        required += consumer->GetRequiredMemory();
    }
    return required;
}

uint64_t MemScopeManager::GetRequiredMemory() const
{
    uint64_t required = OwnRequiredMemory();
    for (const MemScopeManager* child : m_children)
    {
        required += child->GetRequiredMemory();
    }
    return required;
}

uint32_t MemScopeManager::GetNumConsumer() const
{
    uint32_t count = static_cast<uint32_t>(m_consumers.size());
    for (const MemScopeManager* child : m_children)
    {
        count += child->GetNumConsumer();
    }
    return count;
}

void MemScopeManager::Assign(uint64_t in_share)
{
    m_total = OwnRequiredMemory() + in_share * m_consumers.size();
    m_available = m_total;
    for (MemScopeManager* child : m_children)
    {
        child->Assign(in_share);
    }
}

void MemScopeManager::Allocate()
{
    // Every consumer must have given back what the last allocation handed out.
    TAVRO_ASSERT(m_available == m_total);
    m_activeList.assign(m_consumers.begin(), m_consumers.end());
    m_cursor = m_activeList.end();
    for (auto it = m_activeList.begin(); it != m_activeList.end();)
    {
        const uint64_t wanted = (*it)->GetRequiredMemory();
        TAVRO_ASSERT(wanted <= m_available);
        const uint64_t granted = (*it)->Assign(wanted);
        TAVRO_ASSERT(granted <= m_available);
        m_available -= granted;
        it = (granted < wanted) ? m_activeList.erase(it) : std::next(it);
    }
    if (!m_activeList.empty())
    {
        m_cursor = m_activeList.begin();
        AssignExtraMemToConsumer();
    }
}

void MemScopeManager::AssignExtraMemToConsumer()
{
    while ((0 < m_available) && !m_activeList.empty())
    {
        const size_t count = m_activeList.size();
        const uint64_t available = m_available;
        if (available >= count * OFFER_UNIT)
        {
            OfferInTurn(available / count, count);
        }
        else if (available >= OFFER_UNIT)
        {
            OfferInTurn(OFFER_UNIT, count);
        }
        else
        {
            // The remainder goes whole to the first consumer that takes any.
            for (size_t i = 0; (i < count) && !m_activeList.empty(); ++i)
            {
                if (0 != OfferAtCursor(m_available))
                {
                    break;
                }
            }
        }
    }
}

void MemScopeManager::OfferInTurn(uint64_t in_offer, size_t in_count)
{
    for (size_t i = 0; (i < in_count) && (m_available >= in_offer) && !m_activeList.empty(); ++i)
    {
        OfferAtCursor(in_offer);
    }
}

uint64_t MemScopeManager::OfferAtCursor(uint64_t in_offer)
{
    TAVRO_ASSERT(m_cursor != m_activeList.end());
    const uint64_t accepted = (*m_cursor)->Assign(in_offer);
    TAVRO_ASSERT(accepted <= in_offer);
    m_available -= accepted;
    if (accepted < in_offer)
    {
        RemoveActive(m_cursor);
    }
    else if (m_activeList.end() == ++m_cursor)
    {
        m_cursor = m_activeList.begin();
    }
    return accepted;
}

void MemScopeManager::RemoveActive(ActiveList::iterator in_position)
{
    const bool atCursor = (in_position == m_cursor);
    ActiveList::iterator next = m_activeList.erase(in_position);
    if (atCursor)
    {
        m_cursor = (m_activeList.end() == next) ? m_activeList.begin() : next;
    }
}

IMemoryConsumer* MemScopeManager::ConsumerOf(IMemManagerAgent* in_agent) const
{
    const auto found = m_agentMap.find(in_agent);
    TAVRO_ASSERT(m_agentMap.end() != found);
    return found->second;
}

uint64_t MemScopeManager::Require(IMemManagerAgent* in_agent, uint64_t in_bytes)
{
    ConsumerOf(in_agent);
    if (m_available < in_bytes)
    {
        return 0;
    }
    m_available -= in_bytes;
    return in_bytes;
}

void MemScopeManager::Recycle(IMemManagerAgent* in_agent, uint64_t in_bytes)
{
    m_available += in_bytes;
    if (m_activeList.empty())
    {
        return;
    }
    // A consumer that gives back wants no more offers.
    IMemoryConsumer* consumer = ConsumerOf(in_agent);
    for (auto it = m_activeList.begin(); it != m_activeList.end(); ++it)
    {
        if (*it == consumer)
        {
            RemoveActive(it);
            break;
        }
    }
    AssignExtraMemToConsumer();
}

} // namespace SQLEngine
} // namespace Tavro
