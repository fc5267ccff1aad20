// Runs a call on a thread of a chosen stack size, as an application's
// worker thread may give a statement less stack than the main thread has.
#pragma once

#include <gtest/gtest.h>

#include <pthread.h>

#include <cstddef>
#include <functional>

namespace FerrowTest {

// The small stack of an application's worker thread. The sanitizers'
// unoptimized frames are many times larger, so they get proportionally more.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr size_t SMALL_STACK_SIZE = 32 * 256 * 1024;
#else
constexpr size_t SMALL_STACK_SIZE = 256 * 1024;
#endif

inline void OnStackOf(size_t in_size, const std::function<void()>& in_call)
{
    pthread_attr_t attributes;
    ASSERT_EQ(0, pthread_attr_init(&attributes));
    ASSERT_EQ(0, pthread_attr_setstacksize(&attributes, in_size));
    pthread_t thread;
    std::function<void()> call = in_call;
    ASSERT_EQ(0, pthread_create(
                     &thread, &attributes,
                     [](void* in_argument) -> void* {
                         (*static_cast<std::function<void()>*>(in_argument))();
                         return nullptr;
                     },
                     &call));
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

inline void OnSmallStack(const std::function<void()>& in_call, size_t in_stackSize = SMALL_STACK_SIZE)
{
    OnStackOf(in_stackSize, in_call);
}

} // namespace FerrowTest
