#include "Tools/step.h"

#include <cstring>

#include "Tools/sock.h"
#include "Tools/tools.h"

namespace
{
// Longest message without its terminator (one byte of the area stays spare).
constexpr size_t step_text_max = STEP_MESSAGE_MAX - 2;

// Length of text cut to at most max bytes, backing off so that the cut does
// not fall inside a UTF-8 sequence.
size_t cut_length(const char* text, size_t max)
{
    size_t length = strnlen(text, max + 1);
    if (length <= max)
        return length;
    length = max;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    return length;
}

void close_step(STEP* step)
{
    sock_close(step->skt);
    step->skt = -1;
}

// Sends all bytes: the harness reads up to the NUL, so a partial send would
// leave both sides waiting.
bool send_all(int skt, const char* bytes, size_t length)
{
    while (length > 0) {
        const int sent = sock_send(skt, bytes, static_cast<int>(length));
        if (sent <= 0)
            return false;
        bytes += sent;
        length -= static_cast<size_t>(sent);
    }
    return true;
}
} // namespace

void step_at(STEP* step, const char* text)
{
    if (step == nullptr || step->skt == -1)
        return;
    char message[STEP_MESSAGE_MAX];
    const size_t prefixLength = cut_length(step->prefix, step_text_max);
    tavrocopy(message, sizeof message, step->prefix, static_cast<ptrdiff_t>(prefixLength));
    const char* body = text != nullptr ? text : "";
    const size_t textLength = cut_length(body, step_text_max - prefixLength);
    tavrocopy(message + prefixLength, sizeof message - prefixLength, body, static_cast<ptrdiff_t>(textLength));
    message[prefixLength + textLength] = '\0';
    step_send(step, message);
}

void step_send(STEP* step, const char* message)
{
    if (step == nullptr || step->skt == -1)
        return;
    char answer = 1;
    if (!send_all(step->skt, message, std::strlen(message) + 1) ||
        sock_recv(step->skt, &answer, 1) != 1 || answer != 0)
        close_step(step);
}
