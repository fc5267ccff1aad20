// The C tools layer: a growable byte buffer, bounded copies and formatting,
// thin runtime wrappers, CityHash32 and a process-unique identifier. Everything
// here is plain functions on plain records so that the trace channel and the
// byte converters can use it before any other part of the library exists.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#if defined(__GNUC__)
#define TOOLS_PRINTF(fmtIndex, firstArg) __attribute__((format(printf, fmtIndex, firstArg)))
#else
#define TOOLS_PRINTF(fmtIndex, firstArg)
#endif

// Size of the on-stack start area of every line buffer of this layer.
constexpr size_t buf_local_max = 4096;

// ---------------------------------------------------------------------------
// Tools assertion: traces "%s:%d: failed: %s\n" at level 1 (when tracing is
// on), writes the same text to stderr and aborts. Only for broken internal
// preconditions, never for conditions that outside input can reach.
[[noreturn]] void tools_assert_fail(const char* function, const char* file, int line,
                                    const char* condition);

#define TOOLS_ASSERT(cond) \
    ((cond) ? static_cast<void>(0) : tools_assert_fail(__func__, __FILE__, __LINE__, #cond))

// ---------------------------------------------------------------------------
// BUF: bytes [get, put) are unread content, [put, size) is free room.
// Invariant: get <= put <= size.
struct BUF
{
    char* data;
    size_t size;
    uint32_t flags;
    size_t get;
    size_t put;
};

// Storage belongs to someone else: fixed size, never grown nor freed.
constexpr uint32_t BUF_MAPPED = 1;
// Storage is the owner's start area (usually on its stack): not freed, but
// left for heap storage when the buffer outgrows it.
constexpr uint32_t BUF_LOCAL = 2;

inline size_t buf_leng(const BUF* my) { return my->put - my->get; }
inline size_t buf_left(const BUF* my) { return my->size - my->put; }
inline bool buf_mapped(const BUF* my) { return (my->flags & BUF_MAPPED) != 0; }

inline void buf_gain(BUF* my, size_t n)
{
    TOOLS_ASSERT(my->put + n <= my->size);
    my->put += n;
}

inline void buf_lose(BUF* my, size_t n)
{
    TOOLS_ASSERT(my->get + n <= my->put);
    my->get += n;
}

inline int buf_get(BUF* my)
{
    TOOLS_ASSERT(buf_leng(my));
    return static_cast<unsigned char>(my->data[my->get++]);
}

// Record set-up for the three kinds of storage.
inline void buf_init_local(BUF* my, char* area, size_t size)
{
    *my = BUF{area, size, BUF_LOCAL, 0, 0};
}
inline void buf_init_mapped(BUF* my, char* storage, size_t size)
{
    *my = BUF{storage, size, BUF_MAPPED, 0, 0};
}
inline void buf_init_heap(BUF* my) { *my = BUF{nullptr, 0, 0, 0, 0}; }

// Frees heap storage (neither flag bit set) and leaves an empty heap buffer.
// Preserves errno.
void buf_release(BUF* my);

// Makes room for n more bytes after put. Keeps the old storage and raises
// std::bad_alloc when the allocation fails.
void _buf_fit(BUF* my, size_t n);

// Moves the unread bytes to the start of the storage.
BUF* buf_pack(BUF* my);

// Appends formatted text (the NUL is written after put but not counted).
BUF* buf_printf(BUF* my, const char* format, ...) TOOLS_PRINTF(2, 3);
BUF* buf_vprintf(BUF* my, const char* format, va_list args) TOOLS_PRINTF(2, 0);

// Appends bytes, growing as needed.
BUF* buf_append(BUF* my, const void* bytes, size_t n);

// A BUF over an N-byte stack area that releases its heap storage, if any, when
// it goes out of scope.
template <size_t N = buf_local_max>
class LocalBUF
{
public:
    LocalBUF() { buf_init_local(&m_buf, m_area, N); }
    ~LocalBUF() { buf_release(&m_buf); }
    LocalBUF(const LocalBUF&) = delete;
    LocalBUF& operator=(const LocalBUF&) = delete;

    BUF* get() { return &m_buf; }
    BUF* operator->() { return &m_buf; }
    const char* begin() const { return m_buf.data + m_buf.get; }
    size_t length() const { return buf_leng(&m_buf); }

private:
    BUF m_buf;
    char m_area[N];
};

// ---------------------------------------------------------------------------
// Scratch areas: up to 1023 bytes on the caller's stack, larger ones on the
// heap; the byte before the returned area records which ('A' or 'M').
// _malloca must be a macro: stack storage has to live in the caller's frame.
constexpr size_t tools_scratch_stack_max = 1023;

inline void* tools_scratch_mark(void* raw, char type)
{
    if (raw == nullptr)
        return nullptr;
    static_cast<char*>(raw)[0] = type;
    return static_cast<char*>(raw) + 1;
}

#define _malloca(size)                                                                  \
    ((size) <= tools_scratch_stack_max                                                   \
         ? tools_scratch_mark(__builtin_alloca((size) + 1), 'A')                        \
         : tools_scratch_mark(std::malloc((size) + 1), 'M'))

void _freea(void* area);

// ---------------------------------------------------------------------------
// Copies that never write past the stated destination size.

// Copies exactly count bytes (a negative count: the text and its NUL) and adds
// nothing; the copy must fit ("srclen <= dstsize").
char* tavrocopy(char* dst, size_t dstsize, const char* src, ptrdiff_t count);
void* bytecopy(void* dst, size_t dstsize, const void* src, size_t srclen);

// Formats into at most size bytes including the NUL; returns the length, or
// -1 when size is 0 or the text was cut (the cut text is still terminated).
int tavro_sprintf(char* buffer, size_t size, const char* format, ...) TOOLS_PRINTF(3, 4);

namespace Tavro
{
// Exactly count bytes, no terminator added; count > dstsize aborts.
char* tavro_strncpy(char* dst, size_t dstsize, const char* src, size_t count);

// -1 without writing when count >= size; otherwise formats at most count
// characters plus a NUL and returns the length, or -1 when cut or failed.
int tavro_vsnprintf(char* buffer, size_t size, size_t count, const char* format,
                    va_list args) TOOLS_PRINTF(4, 0);

int tavro_sprintf(char* buffer, size_t size, const char* format, ...) TOOLS_PRINTF(3, 4);

// fopen; the stream (or null) is stored in *stream and returned.
FILE* tavro_fopen(FILE** stream, const char* path, const char* mode);

// getenv; *value receives the environment's own text (or null) and *length,
// when given, its length (0 when absent). Returns *value.
const char* tavro_getenv(const char** value, size_t* length, const char* name);
} // namespace Tavro

// ---------------------------------------------------------------------------
// CityHash32 of CityHash 1.1 (32-bit variant, no seed).
uint32_t CityHash32(const char* bytes, size_t length);

// Stores the process start time and the next value of a process-wide counter:
// a pair no other call in this process returns. Safe from any thread.
void uuid_gen(double out[2]);
