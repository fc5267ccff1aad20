/*
 * Carries Thrift calls over one HTTP connection. A read with no call in progress parses requests
 * out of m_input, answers those that need no processing, and parks the first other one's body in
 * m_body under its number in m_call. The processor then reads that body and writes its result into
 * m_output, and flush sends this as the reply and clears m_call, which lets the next read move on
 * to the next request. Input and output therefore share one object per connection, which the
 * factory ensures by handing the same transport out twice.
 */
#include "HttpServerTransport.h"

#include <thrift/transport/TTransportException.h>

#include <algorithm>
#include <cctype>

namespace FerrowTestServer {

using apache::thrift::transport::TTransport;
using apache::thrift::transport::TTransportException;

namespace {

// A request line or head beyond this ends the connection.
constexpr std::size_t MAX_LINE = 64 * 1024;
// Checked before a header is stored: 256 headers are accepted and one more throws.
constexpr std::size_t MAX_HEADERS = 256;
// The real servers' hive.server2.thrift.http.request.header.size: a longer
// request line and header block answers 431.
constexpr std::size_t MAX_REQUEST_HEADER_BYTES = 6 * 1024;
// Replies with chunked framing come in chunks of at most this size.
constexpr std::size_t CHUNK = 4096;

// Header names are stored through this, so a lookup such as "content-length" matches whatever case
// the client sent. The lambda takes unsigned char because tolower is undefined for negative
// values.
std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Text of blanks alone gives an empty string; otherwise " 12 " has first 1 and last 2, which
// yields "12".
std::string Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    const std::size_t last = text.find_last_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// Digits are produced lowest first and inserted at the front: 4096 becomes "1000". The do loop
// runs once even for 0, which gives "0" rather than an empty string.
std::string Hex(std::size_t value)
{
    static const char DIGITS[] = "0123456789abcdef";
    std::string text;
    do
    {
        text.insert(text.begin(), DIGITS[value % 16]);
        value /= 16;
    } while (value != 0);
    return text;
}

HttpReply Rejection(int status, const std::string& reason)
{
    HttpReply reply;
    reply.status = status;
    reply.reason = reason;
    return reply;
}

} // namespace

HttpServerTransport::HttpServerTransport(std::shared_ptr<TTransport> inner, std::shared_ptr<HttpExchanges> exchanges)
    : m_inner(std::move(inner)), m_exchanges(std::move(exchanges))
{
}

bool HttpServerTransport::isOpen() const
{
    return !m_ended && m_inner->isOpen();
}

bool HttpServerTransport::peek()
{
    // Unread body bytes count even after the connection ended. Buffered input is tested before the
    // inner transport, because bytes of a following request may already have been taken off the
    // socket.
    return m_bodyAt < m_body.size() || (!m_ended && (!m_input.empty() || m_inner->peek()));
}

void HttpServerTransport::open()
{
    m_inner->open();
}

void HttpServerTransport::close()
{
    m_inner->close();
}

uint32_t HttpServerTransport::read(uint8_t* buffer, uint32_t length)
{
    // m_call stays set until flush, so a read during a call never starts on the next request.
    if (m_call == 0 && !NextCall())
    {
        throw TTransportException(TTransportException::END_OF_FILE, "the HTTP client ended the connection");
    }
    // Limited to what the current body still holds: a body of 10 bytes read 8 at a time gives 8,
    // then 2, then 0.
    const std::size_t count = std::min<std::size_t>(length, m_body.size() - m_bodyAt);
    std::copy_n(m_body.data() + m_bodyAt, count, buffer);
    m_bodyAt += count;
    return static_cast<uint32_t>(count);
}

void HttpServerTransport::write(const uint8_t* buffer, uint32_t length)
{
    m_output.append(reinterpret_cast<const char*>(buffer), length);
}

void HttpServerTransport::flush()
{
    if (m_call == 0)
    {
        return; // nothing was asked
    }
    const HttpReply* scripted = m_exchanges->ReplyFor(m_call);
    // NextCall has already answered scripted replies of another status, so a script found here
    // shapes the headers, framing and closing, while the body comes from the processor.
    const HttpReply reply = scripted && scripted->status == 200 ? *scripted : HttpReply();
    std::string body;
    // The swap also leaves m_output empty for the next call.
    body.swap(m_output);
    const int call = m_call;
    m_call = 0;
    Send(call, reply, body);
}

// The order of the checks decides which answer wins: size of the head, credentials, path, script,
// empty body. A request with bad credentials and an unknown path thus gets the refusal, not the
// 404. Each answered request loops on to the next one, unless its reply closed the connection.
bool HttpServerTransport::NextCall()
{
    while (!m_ended)
    {
        HttpRequestRecord request;
        if (!ReadRequest(request))
        {
            return false;
        }
        // ReadRequest sets neither the number nor the sign-in fields that the following lines use,
        // so this has to come first.
        m_exchanges->Admit(request);
        // Kept in a member because the reply to a processed call is sent later, from flush, when
        // the request record is gone.
        m_signedInByCredentials = request.authenticated && !request.signedInByCookie;
        const HttpReply* scripted = m_exchanges->ReplyFor(request.number);
        if (request.headerBytes > MAX_REQUEST_HEADER_BYTES)
        {
            HttpReply tooLarge = Rejection(431, "Request Header Fields Too Large");
            tooLarge.close = true;
            Send(request.number, tooLarge, std::string());
        }
        else if (!request.authenticated)
        {
            Send(request.number, m_exchanges->Refusal(request), std::string());
        }
        else if (request.target != m_exchanges->Options().path)
        {
            Send(request.number, Rejection(404, "Not Found"), std::string());
        }
        else if (scripted && scripted->status != 200)
        {
            Send(request.number, *scripted, scripted->body);
        }
        else if (request.body.empty())
        {
            // Nothing to process (a signed empty body, say): an empty answer.
            Send(request.number, scripted ? *scripted : HttpReply(), std::string());
        }
        else
        {
            // From here until flush the request counts as being processed; the read position must
            // restart together with the new body.
            m_body.swap(request.body);
            m_bodyAt = 0;
            m_call = request.number;
            return true;
        }
    }
    return false;
}

bool HttpServerTransport::ReadRequest(HttpRequestRecord& request)
{
    if (m_input.empty() && !Fill())
    {
        return false;
    }
    // A byte no method begins with (a TLS handshake, say) is refused at
    // once, as HTTP servers do, instead of waiting for a line that never
    // comes.
    const unsigned char first = static_cast<unsigned char>(m_input[0]);
    if (!std::isalpha(first))
    {
        // Written directly instead of through Send, which records a status under a request number,
        // and no request has been numbered here.
        const std::string refusal = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        m_inner->write(reinterpret_cast<const uint8_t*>(refusal.data()), static_cast<uint32_t>(refusal.size()));
        m_inner->flush();
        m_ended = true;
        throw TTransportException(TTransportException::CORRUPTED_DATA, "not an HTTP request");
    }
    std::string line;
    if (!ReadLine(line))
    {
        return false;
    }
    const std::size_t space = line.find(' ');
    const std::size_t version = line.rfind(" HTTP/1.");
    // For "POST /a HTTP/1.1" space is 4 and version is 7, so the target is the 2 characters from 5
    // on. "POST HTTP/1.1" has both at 4 and is refused, since no target lies between them.
    if (line.compare(0, 5, "POST ") != 0 || version == std::string::npos || version <= space)
    {
        throw TTransportException(TTransportException::CORRUPTED_DATA, "not an HTTP POST: " + line);
    }
    request.target = line.substr(space + 1, version - space - 1);
    // The 2 stands for the CR LF that ReadLine removed. The blank line that ends the head is not
    // counted.
    request.headerBytes = line.size() + 2;
    if (m_connection == 0)
    {
        m_connection = m_exchanges->NewConnection();
    }
    request.connection = m_connection;
    while (ReadLine(line) && !line.empty())
    {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos || request.headers.size() >= MAX_HEADERS)
        {
            throw TTransportException(TTransportException::CORRUPTED_DATA, "a bad HTTP header: " + line);
        }
        // Split at the first colon, so a value may hold more of them: "Host: localhost:80" is
        // stored as "host" and "localhost:80".
        request.headers.emplace_back(Lower(line.substr(0, colon)), Trimmed(line.substr(colon + 1)));
        request.headerBytes += line.size() + 2;
    }
    const std::string length = request.Header("content-length");
    if (!length.empty())
    {
        // Checked before the conversion because stoul would accept a sign and would stop quietly
        // at the first other character, reading "12ab" as 12.
        if (length.find_first_not_of("0123456789") != std::string::npos || length.size() > 12)
        {
            throw TTransportException(TTransportException::CORRUPTED_DATA, "a bad Content-Length: " + length);
        }
        request.body = ReadBytes(std::stoul(length));
    }
    return true;
}

// Takes one line out of m_input and leaves what follows it, which may be headers, a body or the
// next request. The length limit is tested just while no line end has been found, before more is
// read.
bool HttpServerTransport::ReadLine(std::string& line)
{
    std::size_t end = m_input.find("\r\n");
    while (end == std::string::npos)
    {
        if (m_input.size() > MAX_LINE)
        {
            throw TTransportException(TTransportException::CORRUPTED_DATA, "an HTTP line too long");
        }
        if (!Fill())
        {
            return false;
        }
        end = m_input.find("\r\n");
    }
    line = m_input.substr(0, end);
    m_input.erase(0, end + 2);
    return true;
}

// Appends what one read delivers. False means the peer ended the stream or the idle time ran out;
// other transport errors pass through to the caller.
bool HttpServerTransport::Fill()
{
    uint8_t buffer[16384];
    uint32_t count = 0;
    try
    {
        count = m_inner->read(buffer, sizeof(buffer));
    }
    catch (const TTransportException& error)
    {
        if (error.getType() != TTransportException::TIMED_OUT)
        {
            throw;
        }
        // Nothing arrived for the idle time (the socket's receive time-out):
        // the connection ends here, as the servlet's Jetty ends it.
        m_ended = true;
        m_inner->close();
        return false;
    }
    m_input.append(reinterpret_cast<const char*>(buffer), count);
    return count != 0;
}

// Takes exactly count bytes, so that surplus input stays buffered as the start of the next
// request. An end of the stream before that is an error here, unlike between requests.
std::string HttpServerTransport::ReadBytes(std::size_t count)
{
    while (m_input.size() < count)
    {
        if (!Fill())
        {
            throw TTransportException(TTransportException::END_OF_FILE, "an HTTP body ended early");
        }
    }
    std::string bytes = m_input.substr(0, count);
    m_input.erase(0, count);
    return bytes;
}

void HttpServerTransport::Send(int number, const HttpReply& reply, const std::string& body)
{
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + (reply.reason.empty() ? "" : " " + reply.reason) +
                       "\r\nContent-Type: application/x-thrift\r\n";
    for (const auto& header : reply.headers)
    {
        head += header.first + ": " + header.second + "\r\n";
    }
    const std::string& cookie = m_exchanges->Options().sessionCookie;
    // With cookie sign-in, a 200 reply to a request signed in by credentials carries a newly
    // issued cookie. Otherwise the connection's first reply alone sets one, made from its number:
    // "c3" on connection 3.
    if (m_exchanges->Options().sessionCookieSignsIn)
    {
        if (!cookie.empty() && m_signedInByCredentials && reply.status == 200)
        {
            head += "Set-Cookie: " + cookie + "=" + m_exchanges->IssueCookie(m_connection) + "\r\n";
        }
    }
    else if (!cookie.empty() && !m_replied)
    {
        head += "Set-Cookie: " + cookie + "=c" + std::to_string(m_connection) + "\r\n";
    }
    m_replied = true;
    head += reply.close ? "Connection: close\r\n" : "";
    std::string message;
    if (reply.chunked)
    {
        message = head + "Transfer-Encoding: chunked\r\n\r\n";
        // A body of 5000 bytes goes out as chunks of 4096 and 904 bytes, headed "1000" and "388".
        // An empty body skips the loop and sends just the closing zero chunk.
        for (std::size_t at = 0; at < body.size(); at += CHUNK)
        {
            const std::size_t size = std::min(CHUNK, body.size() - at);
            message += Hex(size) + "\r\n" + body.substr(at, size) + "\r\n";
        }
        message += "0\r\n\r\n";
    }
    else
    {
        message = head + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    }
    // Recorded before the write, so the status is already known when the client sees the reply.
    m_exchanges->SetStatus(number, reply.status);
    m_inner->write(reinterpret_cast<const uint8_t*>(message.data()), static_cast<uint32_t>(message.size()));
    m_inner->flush();
    if (reply.close)
    {
        // Makes NextCall return false, so the next read reports the end of the connection.
        m_ended = true;
        m_inner->close();
    }
}

HttpServerTransportFactory::HttpServerTransportFactory(std::shared_ptr<HttpExchanges> exchanges)
    : m_exchanges(std::move(exchanges))
{
}

// The first call for an inner transport creates the HTTP transport and keeps it; the second
// returns the kept one. There is a single waiting place, so both calls for a connection must come
// before the next connection's.
std::shared_ptr<TTransport> HttpServerTransportFactory::getTransport(std::shared_ptr<TTransport> inner)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pending && m_pendingInner == inner.get())
    {
        // Both fields are emptied, so a later connection whose inner transport happens to reuse
        // this address gets a transport of its own.
        m_pendingInner = nullptr;
        return std::move(m_pending);
    }
    auto transport = std::make_shared<HttpServerTransport>(inner, m_exchanges);
    m_pendingInner = inner.get();
    m_pending = transport;
    return transport;
}

} // namespace FerrowTestServer
