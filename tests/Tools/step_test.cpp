// The step channel over a connected socket pair: this test plays the host
// harness on one end, the driver's step_at sends on the other.
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Tools/step.h"

namespace
{
class StepPair : public testing::Test
{
protected:
    void SetUp() override
    {
        int fds[2];
        ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds));
        step.skt = fds[0];
        harness = fds[1];
    }
    void TearDown() override
    {
        if (step.skt != -1)
            close(step.skt);
        if (harness != -1)
            close(harness);
    }

    void set_prefix(const std::string& prefix)
    {
        ASSERT_LT(prefix.size(), sizeof step.prefix);
        std::memcpy(step.prefix, prefix.c_str(), prefix.size() + 1);
    }

    void answer(char byte) { ASSERT_EQ(1, write(harness, &byte, 1)); }

    // One message up to its NUL; "<eof>" when the driver's end was closed first.
    std::string read_message()
    {
        std::string message;
        char byte;
        for (;;) {
            const ssize_t n = read(harness, &byte, 1);
            if (n <= 0)
                return message.empty() ? "<eof>" : message + "<eof>";
            if (byte == '\0')
                return message;
            message += byte;
        }
    }

    bool harness_has_data()
    {
        char byte;
        return recv(harness, &byte, 1, MSG_DONTWAIT | MSG_PEEK) == 1;
    }

    STEP step{-1, ""};
    int harness = -1;
};

TEST_F(StepPair, MessageIsPrefixAndTextAndTheThreadWaitsForTheGoAhead)
{
    set_prefix("T1:");
    std::atomic<bool> returned{false};
    std::thread driver([&] {
        step_at(&step, "GetConnectionLock_SQLExecute");
        returned = true;
    });
    EXPECT_EQ("T1:GetConnectionLock_SQLExecute", read_message());
    EXPECT_FALSE(returned.load()); // no answer yet: it cannot have returned
    answer(0);
    driver.join();
    EXPECT_TRUE(returned.load());
    const int skt = step.skt;
    EXPECT_NE(-1, skt);

    // The record stays usable for the next point.
    answer(0);
    step_at(&step, "SetCancelable_SQLExecute");
    EXPECT_EQ("T1:SetCancelable_SQLExecute", read_message());
    EXPECT_EQ(skt, step.skt);
    EXPECT_FALSE(harness_has_data());
}

TEST_F(StepPair, AbsentRecordOrClosedSocketSendsNothing)
{
    step_at(nullptr, "ignored");
    const int skt = step.skt;
    step.skt = -1;
    step_at(&step, "ignored");
    step.skt = skt;
    EXPECT_FALSE(harness_has_data());
}

TEST_F(StepPair, NonZeroAnswerClosesTheStepSocket)
{
    set_prefix("p/");
    answer(7);
    const int skt = step.skt;
    step_at(&step, "first");
    EXPECT_EQ(-1, step.skt);
    EXPECT_EQ(-1, fcntl(skt, F_GETFD));
    EXPECT_EQ("p/first", read_message());
    EXPECT_EQ("<eof>", read_message());

    step_at(&step, "second"); // the record sends nothing any more
    EXPECT_EQ(-1, step.skt);
}

TEST_F(StepPair, HarnessClosingItsEndClosesTheStepSocket)
{
    close(harness);
    harness = -1;
    const int skt = step.skt;
    step_at(&step, "nobody listens"); // must not raise SIGPIPE either
    EXPECT_EQ(-1, step.skt);
    EXPECT_EQ(-1, fcntl(skt, F_GETFD));
}

TEST_F(StepPair, HarnessClosingAfterReadingGivesNoAnswer)
{
    std::thread harnessSide([&] {
        read_message();
        shutdown(harness, SHUT_WR);
    });
    step_at(&step, "waits in vain");
    harnessSide.join();
    EXPECT_EQ(-1, step.skt);
}

// Messages are cut at 998 characters (the prefix first) instead of ending
// the process, and a cut never splits a UTF-8 sequence.
TEST_F(StepPair, LongMessagesAreCut)
{
    const std::string e_acute = "\xC3\xA9";
    const struct
    {
        std::string prefix;
        std::string text;
        std::string expected;
    } cases[] = {
        {"P:", std::string(2000, 'a'), "P:" + std::string(996, 'a')},
        {"P:", std::string(996, 'b'), "P:" + std::string(996, 'b')},
        {std::string(999, 'p'), "tail", std::string(998, 'p')},
        {std::string(998, 'p'), "tail", std::string(998, 'p')},
        {"", std::string(997, 'c') + e_acute, std::string(997, 'c')},
        {"", std::string(996, 'c') + e_acute + "x", std::string(996, 'c') + e_acute},
        {"x", "", "x"},
    };
    for (const auto& c : cases) {
        set_prefix(c.prefix);
        answer(0);
        step_at(&step, c.text.c_str());
        const std::string message = read_message();
        EXPECT_EQ(c.expected.size(), message.size()) << c.prefix.size() << "+" << c.text.size();
        EXPECT_EQ(c.expected, message);
        EXPECT_NE(-1, step.skt);
    }
}

TEST_F(StepPair, SendIsUsableDirectly)
{
    answer(0);
    step_send(&step, "raw message");
    EXPECT_EQ("raw message", read_message());
    EXPECT_NE(-1, step.skt);
}
} // namespace
