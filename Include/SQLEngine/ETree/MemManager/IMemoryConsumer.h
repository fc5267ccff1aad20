#pragma once

#include <cstdint>

namespace Tavro {
namespace SQLEngine {

class IMemManagerAgent;

// An operator that needs working memory under the statement's budget (the
// conditioned joins). Its scope offers it bytes; it takes what it can use.
class IMemoryConsumer
{
public:
    virtual ~IMemoryConsumer() = default;

    // The agent through which the consumer asks for more and gives back; not
    // owned by the consumer.
    virtual void RegisterManagerAgent(IMemManagerAgent* in_agent) = 0;
    // Offers bytes; answers how many were accepted (at most the offer).
    virtual uint64_t Assign(uint64_t in_bytes) = 0;
    // The least the consumer works with, in bytes.
    virtual uint64_t GetRequiredMemory() const = 0;
};

} // namespace SQLEngine
} // namespace Tavro
