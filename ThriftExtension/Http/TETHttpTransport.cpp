#include "ThriftExtension/TETHttpTransport.h"

#include <thrift/transport/TTransportException.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace apache {
namespace thrift {
namespace transport {

namespace {

constexpr size_t INITIAL_CAPACITY = 1024;
constexpr uint32_t INITIAL_MEMORY_BUFFER = 1024;

[[noreturn]] void ThrowHeaderTooLarge(const char* in_what)
{
    throw TTransportException(TTransportException::CORRUPTED_DATA,
                              std::string("HTTP ") + in_what + " longer than 1048576 bytes");
}

} // namespace

const char* const TETHttpTransport::CRLF = "\r\n";

TETHttpTransport::TETHttpTransport(std::shared_ptr<TTransport> in_transport)
    : TETHttpTransport(in_transport.get())
{
    m_transportHolder = std::move(in_transport);
}

// The per-message size limit is the underlying transport's configuration.
TETHttpTransport::TETHttpTransport(TTransport* in_transport)
    : TVirtualTransport<TETHttpTransport>(in_transport->getConfiguration()),
      m_transport(in_transport),
      m_writeBuffer(INITIAL_MEMORY_BUFFER),
      m_readBuffer(INITIAL_MEMORY_BUFFER),
      m_headersPending(true),
      m_chunked(false),
      m_lastChunkRead(false),
      m_contentLength(0),
      m_position(0),
      m_length(0),
      m_capacity(INITIAL_CAPACITY),
      m_headerBlockBytes(0)
{
    init();
}

TETHttpTransport::~TETHttpTransport() = default;

void TETHttpTransport::init()
{
    m_lineBuffer = Tavro::Support::AutoArrayPtr<char>(m_capacity + 1);
    m_lineBuffer[m_length] = '\0';
}

bool TETHttpTransport::isOpen() const
{
    return m_transport->isOpen();
}

bool TETHttpTransport::peek()
{
    return m_transport->peek();
}

void TETHttpTransport::ResetParseState()
{
    m_headersPending = true;
    m_lastChunkRead = false;
    m_contentLength = 0;
    m_position = 0;
    m_length = 0;
    m_capacity = INITIAL_CAPACITY;
}

void TETHttpTransport::open()
{
    ResetParseState();
    init();
    m_transport->open();
}

void TETHttpTransport::close()
{
    m_lineBuffer = Tavro::Support::AutoArrayPtr<char>();
    m_position = 0;
    m_length = 0;
    m_transport->close();
}

uint32_t TETHttpTransport::read(uint8_t* out_buffer, uint32_t in_length)
{
    if (0 == m_readBuffer.available_read())
    {
        m_readBuffer.resetBuffer();
        if (0 == readMoreData())
        {
            return 0;
        }
    }
    const uint32_t delivered = m_readBuffer.read(out_buffer, in_length);
    // Counted against this reply alone: the count starts over with every
    // header block, so a long-lived connection never reaches the limit.
    countConsumedMessageBytes(delivered);
    return delivered;
}

// The reply ends here: body bytes the protocol left unread are dropped
// with the rest of a chunked body, so they never open the next reply.
uint32_t TETHttpTransport::readEnd()
{
    while (m_chunked && !m_lastChunkRead)
    {
        readChunked();
    }
    m_readBuffer.resetBuffer();
    return 0;
}

void TETHttpTransport::write(const uint8_t* in_buffer, uint32_t in_length)
{
    m_writeBuffer.write(in_buffer, in_length);
}

void TETHttpTransport::refill(bool in_force)
{
    if (!in_force && (m_position < m_length))
    {
        return;
    }
    if ((m_capacity - m_length) <= (m_capacity / 4))
    {
        const size_t grown = m_capacity * 2;
        Tavro::Support::AutoArrayPtr<char> larger(grown + 1);
        std::memcpy(larger.Get(), m_lineBuffer.Get(), m_length + 1);
        m_lineBuffer = std::move(larger);
        m_capacity = grown;
    }
    const size_t room = std::min<size_t>(m_capacity - m_length, UINT32_MAX);
    const uint32_t got =
        m_transport->read(reinterpret_cast<uint8_t*>(m_lineBuffer.Get() + m_length), static_cast<uint32_t>(room));
    m_length += got;
    m_lineBuffer[m_length] = '\0';
    if (0 == got)
    {
        throw TTransportException(TTransportException::UNKNOWN, "Could not refill buffer");
    }
}

char* TETHttpTransport::readLine()
{
    for (;;)
    {
        char* const start = m_lineBuffer.Get() + m_position;
        char* const end = static_cast<char*>(memmem(start, m_length - m_position, CRLF, 2));
        if (nullptr != end)
        {
            *end = '\0';
            m_position = static_cast<size_t>(end - m_lineBuffer.Get()) + 2;
            return start;
        }
        const size_t unconsumed = m_length - m_position;
        if (unconsumed >= MAX_HEADER_BYTES)
        {
            ThrowHeaderTooLarge("header line");
        }
        if (0 != unconsumed)
        {
            std::memmove(m_lineBuffer.Get(), start, unconsumed);
        }
        m_length = unconsumed;
        m_position = 0;
        m_lineBuffer[m_length] = '\0';
        refill(true);
    }
}

void TETHttpTransport::ReadHeaderBlock()
{
    // A new reply: the message-size count starts over.
    resetConsumedMessageSize();
    m_contentLength = 0;
    m_chunked = false;
    m_lastChunkRead = false;
    m_headerBlockBytes = 0;
    bool statusExpected = true;
    bool finalResponse = false;
    for (;;)
    {
        char* const line = readLine();
        m_headerBlockBytes += std::strlen(line) + 2;
        if (m_headerBlockBytes > MAX_HEADER_BYTES)
        {
            ThrowHeaderTooLarge("header block");
        }
        if ('\0' == *line)
        {
            if (finalResponse)
            {
                break;
            }
            statusExpected = true;
        }
        else if (statusExpected)
        {
            finalResponse = parseStatusLine(line);
            statusExpected = false;
        }
        else
        {
            parseHeader(line);
        }
    }
    m_headersPending = false;
    CheckResponseHeaderIntegrity();
}

void TETHttpTransport::CopyBodyBytes(uint32_t in_count)
{
    // An announced length (or chunk) beyond the largest message is refused
    // before it is buffered: a peer's "Content-Length: 4294967295" must not
    // make the read buffer grow to it.
    if (static_cast<int64_t>(in_count) > static_cast<int64_t>(getMaxMessageSize()))
    {
        throw TTransportException(TTransportException::END_OF_FILE, "MaxMessageSize reached");
    }
    uint32_t need = in_count;
    while (need > 0)
    {
        if (m_position >= m_length)
        {
            m_position = 0;
            m_length = 0;
            refill(true);
        }
        const uint32_t give = static_cast<uint32_t>(std::min<size_t>(need, m_length - m_position));
        m_readBuffer.write(reinterpret_cast<const uint8_t*>(m_lineBuffer.Get() + m_position), give);
        m_position += give;
        need -= give;
    }
}

uint32_t TETHttpTransport::readMoreData()
{
    // close() released the line buffer: a read must fail, not touch it.
    if (m_lineBuffer.IsNull())
    {
        throw TTransportException(TTransportException::NOT_OPEN, "The HTTP transport is closed");
    }
    refill(false);
    if (m_headersPending)
    {
        ReadHeaderBlock();
    }
    if (m_chunked)
    {
        return readChunked();
    }
    CopyBodyBytes(m_contentLength);
    m_headersPending = true;
    return m_contentLength;
}

uint32_t TETHttpTransport::readChunked()
{
    if (m_lastChunkRead)
    {
        return 0;
    }
    char* const sizeLine = readLine();
    char* const extension = std::strchr(sizeLine, ';');
    if (nullptr != extension)
    {
        *extension = '\0';
    }
    unsigned int size = 0;
    if (1 != std::sscanf(sizeLine, "%x", &size))
    {
        size = 0;
    }
    if (0 == size)
    {
        while ('\0' != *readLine())
        {
        }
        m_lastChunkRead = true;
        return 0;
    }
    CopyBodyBytes(size);
    readLine();
    return size;
}

} // namespace transport
} // namespace thrift
} // namespace apache
