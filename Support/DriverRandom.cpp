/*
 * Hands out 31-bit random numbers from one Mersenne Twister shared by the process under a lock.
 */
#include "Support/DriverRandom.h"

#include <mutex>
#include <random>

namespace Tavro {
namespace Support {

namespace {

// The generator's 32 bits without the top one: 0 to MAX_VALUE.
uint32_t Scaled(std::mt19937& io_generator)
{
    return static_cast<uint32_t>(io_generator() >> 1);
}

struct SharedGenerator
{
    std::mutex m_lock;
    // Starts from the system's random source, so the sequence is not fixed until Seed is called.
    std::mt19937 m_generator{std::random_device()()};
};

SharedGenerator& Shared()
{
    static SharedGenerator s_shared;
    return s_shared;
}

} // namespace

uint32_t DriverRandom::Next()
{
    SharedGenerator& shared = Shared();
    std::lock_guard<std::mutex> lock(shared.m_lock);
    return Scaled(shared.m_generator);
}

void DriverRandom::Seed(uint32_t in_seed)
{
    SharedGenerator& shared = Shared();
    std::lock_guard<std::mutex> lock(shared.m_lock);
    shared.m_generator.seed(in_seed);
}

// Gives the number that Next would return right after Seed with this value, without touching the
// shared generator.
uint32_t DriverRandom::FirstForSeed(uint32_t in_seed)
{
    std::mt19937 generator(in_seed);
    return Scaled(generator);
}

} // namespace Support
} // namespace Tavro
