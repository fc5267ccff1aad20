// The step channel: a host test harness gives a thread a connected socket and
// a text prefix; the driver sends one NUL-terminated message per point it
// reaches and waits until the harness answers with a zero byte.
#pragma once

#include <cstddef>

// Room for one message with its terminator.
constexpr size_t STEP_MESSAGE_MAX = 1000;

// The per-thread record, created and owned by the harness. The driver only
// reads the prefix, and closes and clears the socket when an exchange fails.
struct STEP
{
    int skt;                          // -1 once closed
    char prefix[STEP_MESSAGE_MAX];    // NUL-terminated, put before every message
};

// Sends prefix + text as one message; nothing when step is null or its socket
// is -1. A message longer than 998 characters is cut there (the prefix keeps
// priority, and a UTF-8 sequence is never split).
void step_at(STEP* step, const char* text);

// Sends the message with its NUL and waits for the one-byte answer. A failed
// send, a missing answer or a non-zero byte closes the socket and sets skt to
// -1, so that the record sends nothing more.
void step_send(STEP* step, const char* message);
