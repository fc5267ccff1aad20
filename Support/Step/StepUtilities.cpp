/*
 * Forwards messages to the calling thread's STEP object through a thread-specific key that
 * GetStepKey obtains from a hook function found by symbol name in the process, so SendStepMessage
 * does nothing until that has succeeded.
 */
#include "Support/Step/StepUtilities.h"

#include "Support/SharedLibrary.h"
#include "Tools/step.h"
#include "Tools/trace.h"

namespace Tavro {
namespace Support {

namespace {
// Written once during start-up and only read afterwards, from any thread.
pthread_key_t* Tavro_StepKey = nullptr;
unsigned char Tavro_EnableStep = 0;
}

void StepUtilities::GetStepKey()
{
    void* symbol = SharedLibrary::GetSymbolFromProcess("Tavro_GetStepKey", false, nullptr);
    if (nullptr == symbol)
    {
        TAVRO_TRACE(2, "can't get Tavro_stepKey");
        return;
    }
    const auto hook = reinterpret_cast<StepKeyFunction>(symbol);
    Tavro_StepKey = hook();
    // A hook that answers null leaves the flag 0, which keeps SendStepMessage from dereferencing
    // the key.
    Tavro_EnableStep = (nullptr != Tavro_StepKey) ? 1 : 0;
}

void StepUtilities::SendStepMessage(char const* in_message)
{
    if (1 != Tavro_EnableStep)
    {
        return;
    }
    step_at(static_cast<STEP*>(pthread_getspecific(*Tavro_StepKey)), in_message);
}

} // namespace Support
} // namespace Tavro
