// Step messages with a host that exports the step hook. This executable
// exports Tavro_GetStepKey (see step.cmake) and plays the host harness.
#include <atomic>
#include <cstring>
#include <pthread.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Support/Step/StepUtilities.h"
#include "Tools/step.h"

namespace
{
pthread_key_t host_key;
std::atomic<int> hook_calls{0};
} // namespace

extern "C" pthread_key_t* Tavro_GetStepKey()
{
    hook_calls.fetch_add(1);
    return &host_key;
}

namespace
{
using Tavro::Support::StepUtilities;

bool has_data(int fd)
{
    char byte;
    return recv(fd, &byte, 1, MSG_DONTWAIT | MSG_PEEK) == 1;
}

std::string read_message(int fd)
{
    std::string message;
    char byte;
    while (read(fd, &byte, 1) == 1 && byte != '\0')
        message += byte;
    return message;
}

// The whole life of the facility in one process: disabled until the lookup,
// then enabled for every thread that has a step record.
TEST(StepHook, LookupEnablesMessagesForThreadsWithARecord)
{
    ASSERT_EQ(0, pthread_key_create(&host_key, nullptr));
    int fds[2];
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds));
    const int harness = fds[1];
    STEP record{fds[0], "conn1:"};
    ASSERT_EQ(0, pthread_setspecific(host_key, &record));
    const char go = 0;

    // Before the lookup nothing is sent (and nothing waits for an answer).
    StepUtilities::SendStepMessage("GetConnectionLock_SQLExecute");
    EXPECT_FALSE(has_data(harness));
    EXPECT_EQ(0, hook_calls.load());

    StepUtilities::GetStepKey();
    EXPECT_EQ(1, hook_calls.load());

    ASSERT_EQ(1, write(harness, &go, 1));
    StepUtilities::SendStepMessage("GetConnectionLock_SQLExecute");
    EXPECT_EQ("conn1:GetConnectionLock_SQLExecute", read_message(harness));

    // The calling thread waits for the host's go-ahead.
    std::atomic<bool> returned{false};
    std::thread waiting([&] {
        ASSERT_EQ(0, pthread_setspecific(host_key, &record));
        StepUtilities::SendStepMessage("SetCancelable_SQLExecute");
        returned = true;
    });
    EXPECT_EQ("conn1:SetCancelable_SQLExecute", read_message(harness));
    EXPECT_FALSE(returned.load());
    ASSERT_EQ(1, write(harness, &go, 1));
    waiting.join();
    EXPECT_TRUE(returned.load());

    // A thread without a record is not followed: it neither sends nor waits.
    std::thread unfollowed([] { StepUtilities::SendStepMessage("SetCancelable_SQLExecute"); });
    unfollowed.join();
    EXPECT_FALSE(has_data(harness));
    EXPECT_NE(-1, record.skt);

    close(record.skt);
    close(harness);
    pthread_key_delete(host_key);
}
} // namespace
