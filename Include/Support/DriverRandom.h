// Random numbers of the driver's own. The C library's rand() sequence
// belongs to the application that loaded us: the driver never seeds it and
// never draws from it, so an application's srand(n) keeps its sequence.
#pragma once

#include <cstdint>

namespace Tavro {
namespace Support {

class DriverRandom
{
public:
    // The largest value drawn, as RAND_MAX is on this platform.
    static constexpr uint32_t MAX_VALUE = 2147483647u;

    // The next value, 0 to MAX_VALUE, of one process-wide generator seeded
    // once from the system's entropy; safe from any thread.
    static uint32_t Next();

    // Starts the process-wide sequence again from in_seed, so that the
    // draws that follow repeat.
    static void Seed(uint32_t in_seed);

    // The first value, 0 to MAX_VALUE, of a generator seeded with in_seed:
    // the same seed gives the same value in every run.
    static uint32_t FirstForSeed(uint32_t in_seed);

    DriverRandom() = delete;
};

} // namespace Support
} // namespace Tavro
