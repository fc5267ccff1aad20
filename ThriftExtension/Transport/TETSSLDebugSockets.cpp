/*
 * Adds logging or a test failure to the TLS socket by overriding its calls and passing them on to
 * TETSSLSocket. The debug socket logs the entry of a call, runs the base call, and for reads and
 * writes then logs the bytes that passed. TEDescribeWireBytes makes those bytes printable: it
 * drops binary data, replaces the values of credential headers line by line, escapes, and then
 * cuts. The emulation socket can throw in place of a read.
 */
#include "ThriftExtension/TESettings.h"
#include "Support/NameCase.h"
#include "ThriftExtension/TETSSLException.h"
#include "ThriftExtension/TETSSLSocket.h"

#include "../Utils/TELogLines.h"
#include "Support/SecretRedaction.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace apache {
namespace thrift {
namespace transport {

using Tavro::ThriftExtension::TELogLines;
using Tavro::ThriftExtension::TESettings;

namespace {

const char* const DEBUG_CLASS = "TETSSLDebugSocket";
const char* const EMULATION_CLASS = "TETSSLErrorEmulationSocket";
// Bytes of one read or write shown at most.
const size_t SHOWN_BYTES = 1024;
const char* const CREDENTIAL_HEADERS[] = {"authorization:", "proxy-authorization:", "cookie:", "set-cookie:"};

// Bytes from 0x80 up pass, so UTF-8 counts as text; a single control byte other than CR, LF or tab
// makes the whole buffer binary. An empty buffer is text.
bool IsText(const uint8_t* in_data, uint32_t in_length)
{
    for (uint32_t i = 0; i < in_length; ++i)
    {
        const unsigned char c = in_data[i];
        if ((c < 0x20 && c != '\r' && c != '\n' && c != '\t') || 0x7F == c)
        {
            return false;
        }
    }
    return true;
}

// in_prefix must be in lower case, since in_line alone is folded.
bool StartsWithNoCase(const std::string& in_line, const char* in_prefix)
{
    size_t i = 0;
    for (; '\0' != in_prefix[i]; ++i)
    {
        if ((i >= in_line.size()) ||
            (Tavro::Support::AsciiToLower(in_line[i]) != in_prefix[i]))
        {
            return false;
        }
    }
    return true;
}

// The line with the value of a credential header replaced.
std::string RedactHeaderLine(const std::string& in_line)
{
    for (const char* header : CREDENTIAL_HEADERS)
    {
        if (StartsWithNoCase(in_line, header))
        {
            // The line ending is kept so that headers stay apart in the log: "Cookie: a=1\r\n"
            // keeps "Cookie:" and its "\r\n". Without an ending, everything after the colon is
            // replaced.
            const size_t ending = in_line.find_first_of("\r\n");
            return in_line.substr(0, std::strlen(header)) + " " + Tavro::Support::REDACTED_VALUE +
                   ((std::string::npos == ending) ? std::string() : in_line.substr(ending));
        }
    }
    return in_line;
}

// A backslash is doubled so that a line break in the data, shown as \n, differs from a backslash
// and an n that were sent as such.
void AppendEscaped(const std::string& in_text, std::string& io_out)
{
    for (const char c : in_text)
    {
        switch (c)
        {
        case '\r':
            io_out += "\\r";
            break;
        case '\n':
            io_out += "\\n";
            break;
        case '\t':
            io_out += "\\t";
            break;
        case '\\':
            io_out += "\\\\";
            break;
        default:
            io_out += c;
            break;
        }
    }
}

} // namespace

std::string TEDescribeWireBytes(const uint8_t* in_data, uint32_t in_length)
{
    if (!IsText(in_data, in_length))
    {
        return "<binary data>";
    }
    const std::string text(reinterpret_cast<const char*>(in_data), in_length);
    std::string shown;
    size_t start = 0;
    // Each line is redacted whole before the cut below, so the cut works on redacted text. The
    // loop stops after the line that brings the escaped text to 1024 bytes or more.
    while (start < text.size() && shown.size() < SHOWN_BYTES)
    {
        size_t end = text.find('\n', start);
        end = (std::string::npos == end) ? text.size() : end + 1;
        AppendEscaped(RedactHeaderLine(text.substr(start, end - start)), shown);
        start = end;
    }
    // The limit counts escaped bytes, where a line break takes two. Text that ends at exactly 1024
    // with nothing left over gets no dots; with a further line waiting it does.
    if (shown.size() > SHOWN_BYTES || start < text.size())
    {
        shown.resize(std::min(shown.size(), SHOWN_BYTES));
        shown += "...";
    }
    return shown;
}

// ---- Debug socket ----------------------------------------------------------

TETSSLDebugSocket::TETSSLDebugSocket(std::shared_ptr<TESSLContext> in_context, const std::string& in_host,
                                     int in_port, TESettings& in_settings, Tavro::Support::ILogger& in_logger)
    : TETSSLSocket(in_context, in_host, in_port, in_settings), m_logger(in_logger)
{
    TELogLines(&m_logger, DEBUG_CLASS, "TETSSLDebugSocket").Entrance();
}

// The base destructor closes the connection after this body, through TETSSLSocket::close, so no
// "close" line of this class is logged for it.
TETSSLDebugSocket::~TETSSLDebugSocket()
{
    TELogLines(&m_logger, DEBUG_CLASS, "~TETSSLDebugSocket").Entrance();
}

bool TETSSLDebugSocket::isOpen() const
{
    TELogLines lines(&m_logger, DEBUG_CLASS, "isOpen");
    lines.Entrance();
    const bool open = TETSSLSocket::isOpen();
    lines.Debug("TETSSLSocket::isOpen() returns %s", open ? "true" : "false");
    return open;
}

bool TETSSLDebugSocket::peek()
{
    TELogLines lines(&m_logger, DEBUG_CLASS, "peek");
    lines.Entrance();
    const bool result = TETSSLSocket::peek();
    lines.Debug("TETSSLSocket::peek() returns %s", result ? "true" : "false");
    return result;
}

void TETSSLDebugSocket::open()
{
    TELogLines(&m_logger, DEBUG_CLASS, "open").Entrance();
    TETSSLSocket::open();
}

void TETSSLDebugSocket::close()
{
    TELogLines(&m_logger, DEBUG_CLASS, "close").Entrance();
    TETSSLSocket::close();
}

void TETSSLDebugSocket::flush()
{
    TELogLines(&m_logger, DEBUG_CLASS, "flush").Entrance();
    TETSSLSocket::flush();
}

uint32_t TETSSLDebugSocket::read(uint8_t* out_buffer, uint32_t in_length)
{
    TELogLines lines(&m_logger, DEBUG_CLASS, "read");
    lines.Entrance();
    const uint32_t count = TETSSLSocket::read(out_buffer, in_length, &m_logger);
    // Only the first count bytes were filled, so count bounds the dump, not in_length. A read that
    // throws logs no data.
    lines.Debug("Read %u bytes of data. \nData Begin \n%s\nData End", count,
                TEDescribeWireBytes(out_buffer, count).c_str());
    return count;
}

void TETSSLDebugSocket::write(const uint8_t* in_buffer, uint32_t in_length)
{
    TELogLines lines(&m_logger, DEBUG_CLASS, "write");
    lines.Entrance();
    TETSSLSocket::write(in_buffer, in_length);
    lines.Debug("Written %u bytes of data. \nData Begin \n%s\nData End", in_length,
                TEDescribeWireBytes(in_buffer, in_length).c_str());
}

// ---- Error-emulation socket ------------------------------------------------

TETSSLErrorEmulationSocket::TETSSLErrorEmulationSocket(std::shared_ptr<TESSLContext> in_context,
                                                       const std::string& in_host, int in_port,
                                                       TESettings& in_settings, Tavro::Support::ILogger& in_logger)
    : TETSSLSocket(in_context, in_host, in_port, in_settings), m_logger(in_logger)
{
}

uint32_t TETSSLErrorEmulationSocket::read(uint8_t* out_buffer, uint32_t in_length)
{
    TELogLines(&m_logger, EMULATION_CLASS, "read").Entrance();
    Tavro::ThriftExtension::TETCLIServiceIfTestClientSettings& test = m_sslSettings.m_testClientSettings;
    // The flag is taken only while emulation is enabled. The throw comes before the base read, so
    // it starts no handshake and consumes no bytes.
    if (test.m_isEnableSslErrorEmulation && test.m_isEmulateSslError.TakeIfSet())
    {
        throw Tavro::ThriftExtension::TETSSLException(TTransportException::INTERNAL_ERROR,
                                                      "SSL_read: Emulated SSL error message.");
    }
    return TETSSLSocket::read(out_buffer, in_length);
}

} // namespace transport
} // namespace thrift
} // namespace apache
