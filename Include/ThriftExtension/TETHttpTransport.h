// HTTP/1.1 framing under the HTTP Thrift client: the request body is
// buffered until the derived class sends it; a reply is split into its status
// line and header lines, which the derived class interprets, and its body
// (Content-Length or chunked) is delivered to the protocol as transport bytes.
#pragma once

#include "Support/AutoPtr.h"

#include <thrift/transport/TBufferTransports.h>
#include <thrift/transport/TVirtualTransport.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace apache {
namespace thrift {
namespace transport {

class TETHttpTransport : public TVirtualTransport<TETHttpTransport>
{
public:
    static const char* const CRLF;

    // Longest header line, and longest header block, accepted from a peer:
    // beyond it the reply fails instead of growing the line buffer on.
    static constexpr size_t MAX_HEADER_BYTES = 1024 * 1024;

    // The transport is kept alive by the shared pointer, or borrowed.
    explicit TETHttpTransport(std::shared_ptr<TTransport> in_transport);
    explicit TETHttpTransport(TTransport* in_transport);
    ~TETHttpTransport() override;

    bool isOpen() const override;
    bool peek() override;
    void open() override;
    void close() override;

    uint32_t read(uint8_t* out_buffer, uint32_t in_length);
    uint32_t readEnd() override;
    void write(const uint8_t* in_buffer, uint32_t in_length);
    uint32_t writeEnd() override { return 0; }
    void flush() override = 0;

protected:
    virtual void init();
    virtual void parseHeader(char* in_header) = 0;
    // True when the status line is that of a final (not interim) response.
    virtual bool parseStatusLine(char* in_status) = 0;
    virtual void refill(bool in_force);
    virtual void CheckResponseHeaderIntegrity() {}

    uint32_t readMoreData();
    uint32_t readChunked();
    char* readLine();

    // The next body read starts with a status line and header block.
    void SetHeadersPending() { m_headersPending = true; }

    TTransport* m_transport;
    TMemoryBuffer m_writeBuffer;
    TMemoryBuffer m_readBuffer;
    bool m_headersPending;
    bool m_chunked;
    bool m_lastChunkRead;
    uint32_t m_contentLength;
    // Holds m_capacity + 1 bytes, NUL-terminated at m_length; null after close.
    Tavro::Support::AutoArrayPtr<char> m_lineBuffer;
    size_t m_position;
    size_t m_length;
    size_t m_capacity;
    std::shared_ptr<TTransport> m_transportHolder;

private:
    void ResetParseState();
    void ReadHeaderBlock();
    // Copies in_count body bytes from the line buffer, refilling it as needed.
    void CopyBodyBytes(uint32_t in_count);
    // Header bytes consumed in the current block, against the cap.
    size_t m_headerBlockBytes;
};

} // namespace transport
} // namespace thrift
} // namespace apache
