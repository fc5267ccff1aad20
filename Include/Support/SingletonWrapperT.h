#pragma once

#include <atomic>

#include "Support/AutoPtr.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace Support {

// The process-wide instance of T, set once at start-up and read afterwards.
// Setting takes no lock: start-up sets it before other threads use it. The
// pointer is atomic only so that readers on other threads see a whole value.
template <class T>
class SingletonWrapperT
{
public:
    // Deletes the previous instance, if any, and keeps the new one.
    static void SetInstance(T* in_instance)
    {
        TAVRO_ASSERT(in_instance);
        Replace(in_instance);
    }

    // Takes the instance out of the holder.
    static void SetInstance(AutoPtr<T>& in_instance)
    {
        TAVRO_ASSERT(!in_instance.IsNull());
        Replace(in_instance.Detach());
    }

    // Ends the process when no instance was set.
    static T* GetInstance()
    {
        T* s_instance = s_holder.load(std::memory_order_acquire);
        TAVRO_ASSERT(s_instance);
        return s_instance;
    }

    // Whether an instance was set, without asserting.
    static bool HasInstance() { return nullptr != s_holder.load(std::memory_order_acquire); }

    // Deletes the instance, if any, and leaves none (at shut-down).
    static void DeleteInstance() { delete s_holder.exchange(nullptr, std::memory_order_acq_rel); }

private:
    static void Replace(T* in_instance)
    {
        // Setting the instance already held again keeps it: deleting the
        // previous one would free the new one.
        T* previous = s_holder.exchange(in_instance, std::memory_order_acq_rel);
        if (previous != in_instance)
        {
            delete previous;
        }
    }

    static inline std::atomic<T*> s_holder{nullptr};
};

} // namespace Support
} // namespace Tavro
