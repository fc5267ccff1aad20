// Lets a host process that embeds the driver follow, thread by thread, the
// points the driver reaches (taking a connection lock, making a statement
// cancelable). The host opts in by exporting
//     extern "C" pthread_key_t* Tavro_GetStepKey();
// whose key holds, per thread, the STEP record of the tools layer's step
// channel. Without that function the facility does nothing.
#pragma once

#include <pthread.h>

namespace Tavro {
namespace Support {

// The host's hook, looked up by this name in the running program.
using StepKeyFunction = pthread_key_t* (*)();

class StepUtilities
{
public:
    // Looks the host's "Tavro_GetStepKey" up and, when found, calls it and
    // enables step messages for the rest of the process. Called once, during
    // start-up, before any thread can send step messages.
    static void GetStepKey();

    // Sends the label over the calling thread's step record when the hook
    // was found; otherwise does nothing. The thread waits for the host's
    // go-ahead.
    static void SendStepMessage(char const* in_message);
};

} // namespace Support
} // namespace Tavro
