// A memory consumer for the execution-tree tests: it needs a minimum, takes
// what it is offered up to a capacity, and records every offer.
#pragma once

#include "SQLEngine/ETree/MemManager/IMemManagerAgent.h"
#include "SQLEngine/ETree/MemManager/IMemoryConsumer.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace ETreeTesting {

constexpr uint64_t MIB = 1048576;

class TestConsumer : public Tavro::SQLEngine::IMemoryConsumer
{
public:
    explicit TestConsumer(uint64_t in_required, uint64_t in_capacity = UINT64_MAX)
        : m_required(in_required), m_capacity(in_capacity)
    {
    }

    void RegisterManagerAgent(Tavro::SQLEngine::IMemManagerAgent* in_agent) override { m_agent = in_agent; }
    uint64_t Assign(uint64_t in_bytes) override
    {
        m_offers.push_back(in_bytes);
        const uint64_t accepted = std::min(in_bytes, m_capacity - m_held);
        m_held += accepted;
        return accepted;
    }
    uint64_t GetRequiredMemory() const override { return m_required; }

    // Gives everything held back through the agent.
    void GiveBack(uint64_t in_bytes)
    {
        m_held -= in_bytes;
        m_agent->RecycleMemory(in_bytes);
    }

    Tavro::SQLEngine::IMemManagerAgent* m_agent = nullptr;
    std::vector<uint64_t> m_offers;
    uint64_t m_held = 0;

private:
    uint64_t m_required;
    uint64_t m_capacity;
};

} // namespace ETreeTesting
