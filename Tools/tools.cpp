// Tools buffer, tools assertion, bounded copies and formatting, and the thin
// runtime wrappers of the tools layer.
#include "Tools/tools.h"

#include <cerrno>
#include <cstring>
#include <new>

#include "Tools/trace.h"

void tools_assert_fail(const char* function, const char* file, int line, const char* condition)
{
    if (tavro_trace_on())
        tavro_trace(1, function, file, line, "%s:%d: failed: %s\n", function, line, condition);
    std::fprintf(stderr, "%s:%d: failed: %s\n", function, line, condition);
    std::fflush(nullptr);
    std::abort();
}

// ---------------------------------------------------------------------------
// Buffer

void buf_release(BUF* my)
{
    if ((my->flags & (BUF_MAPPED | BUF_LOCAL)) == 0) {
        const int savedErrno = errno;
        std::free(my->data);
        errno = savedErrno;
        buf_init_heap(my);
    }
}

namespace
{
size_t buf_grown_size(size_t needed)
{
    size_t size = 8;
    while (size < needed) {
        if (size > (SIZE_MAX >> 1))
            throw std::bad_alloc();
        size <<= 1;
    }
    return size;
}

// Moves the unread bytes to the start of the storage.
void buf_drop_consumed(BUF* my)
{
    if (my->get == 0)
        return;
    std::memmove(my->data, my->data + my->get, my->put - my->get);
    my->put -= my->get;
    my->get = 0;
}
} // namespace

void _buf_fit(BUF* my, size_t n)
{
    TOOLS_ASSERT(!buf_mapped(my));
    if (buf_left(my) >= n)
        return;
    buf_drop_consumed(my);
    if (buf_left(my) >= n)
        return;
    if (n > SIZE_MAX - my->put)
        throw std::bad_alloc();
    const size_t newSize = buf_grown_size(my->put + n);

    if (my->flags & BUF_LOCAL) {
        char* heap = static_cast<char*>(std::malloc(newSize));
        if (heap == nullptr)
            throw std::bad_alloc();
        if (my->put > 0)
            std::memcpy(heap, my->data, my->put);
        my->data = heap;
        my->flags &= ~BUF_LOCAL;
    } else {
        // On failure realloc leaves the old block in place, and so does the buffer.
        char* grown = static_cast<char*>(std::realloc(my->data, newSize));
        if (grown == nullptr)
            throw std::bad_alloc();
        my->data = grown;
    }
    my->size = newSize;
}

BUF* buf_pack(BUF* my)
{
    buf_drop_consumed(my);
    return my;
}

BUF* buf_append(BUF* my, const void* bytes, size_t n)
{
    if (buf_left(my) < n)
        _buf_fit(my, n);
    if (n > 0)
        std::memcpy(my->data + my->put, bytes, n);
    buf_gain(my, n);
    return my;
}

BUF* buf_printf(BUF* my, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    buf_vprintf(my, format, args);
    va_end(args);
    return my;
}

BUF* buf_vprintf(BUF* my, const char* format, va_list args)
{
    constexpr size_t minBufferForFormattedStr = 1024;
    size_t available = buf_left(my);
    if (available < minBufferForFormattedStr) {
        _buf_fit(my, minBufferForFormattedStr);
        available = buf_left(my);
        TOOLS_ASSERT(available >= minBufferForFormattedStr);
    }
    int ret;
    for (;;) {
        va_list copy;
        va_copy(copy, args);
        ret = Tavro::tavro_vsnprintf(my->data + my->put, available, available - 1, format, copy);
        va_end(copy);
        if (ret != -1)
            break;
        if (available > (SIZE_MAX >> 2))
            throw std::bad_alloc();
        available *= 2;
        if (buf_left(my) < available)
            _buf_fit(my, available);
    }
    TOOLS_ASSERT(ret >= 0);
    TOOLS_ASSERT((size_t)ret < available);
    buf_gain(my, static_cast<size_t>(ret));
    return my;
}

// ---------------------------------------------------------------------------
// Scratch areas

void _freea(void* area)
{
    if (area == nullptr)
        return;
    char* mark = static_cast<char*>(area) - 1;
    const char type = *mark;
    TOOLS_ASSERT(type == 'A' || type == 'M');
    *mark = 'Z';
    if (type == 'M')
        std::free(mark);
}

// ---------------------------------------------------------------------------
// Copies and formatting

void* bytecopy(void* dst, size_t dstsize, const void* src, size_t srclen)
{
    TOOLS_ASSERT(srclen <= dstsize);
    if (srclen > 0)
        std::memcpy(dst, src, srclen);
    return dst;
}

char* tavrocopy(char* dst, size_t dstsize, const char* src, ptrdiff_t count)
{
    const size_t srclen = count < 0 ? std::strlen(src) + 1 : static_cast<size_t>(count);
    bytecopy(dst, dstsize, src, srclen);
    return dst;
}

namespace
{
int tools_vsprintf(char* buffer, size_t size, const char* format, va_list args) TOOLS_PRINTF(3, 0);

int tools_vsprintf(char* buffer, size_t size, const char* format, va_list args)
{
    if (size == 0)
        return -1;
    const int ret = std::vsnprintf(buffer, size, format, args);
    if (ret < 0 || static_cast<size_t>(ret) >= size)
        return -1;
    return ret;
}
} // namespace

int tavro_sprintf(char* buffer, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int ret = tools_vsprintf(buffer, size, format, args);
    va_end(args);
    return ret;
}

namespace Tavro
{
char* tavro_strncpy(char* dst, size_t dstsize, const char* src, size_t count)
{
    bytecopy(dst, dstsize, src, count);
    return dst;
}

int tavro_vsnprintf(char* buffer, size_t size, size_t count, const char* format, va_list args)
{
    if (count >= size)
        return -1;
    const int ret = std::vsnprintf(buffer, count + 1, format, args);
    if (ret < 0 || static_cast<size_t>(ret) > count)
        return -1;
    return ret;
}

int tavro_sprintf(char* buffer, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int ret = tools_vsprintf(buffer, size, format, args);
    va_end(args);
    return ret;
}

FILE* tavro_fopen(FILE** stream, const char* path, const char* mode)
{
    *stream = std::fopen(path, mode);
    return *stream;
}

const char* tavro_getenv(const char** value, size_t* length, const char* name)
{
    *value = std::getenv(name);
    if (length != nullptr)
        *length = *value != nullptr ? std::strlen(*value) : 0;
    return *value;
}
} // namespace Tavro
