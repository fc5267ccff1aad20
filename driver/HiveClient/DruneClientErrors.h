// The errors of the backend client's operations, shared by its source files:
// every operation maps failures the same way.
#pragma once

#include "driver/Core/DruneConstants.h"

#include "DriverSupport/DSLoggerFactory.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"

#include <thrift/TApplicationException.h>
#include <thrift/Thrift.h>
#include <thrift/protocol/TProtocolException.h>
#include <thrift/transport/TTransportException.h>

#include <string>
#include <vector>

namespace Tavro {
namespace Drune {
namespace ClientErrors {

// An error of the product's message file, with in_text as its one parameter
// when given.
[[noreturn]] inline void Throw(Support::DiagState in_state, const char* in_key, const char* in_text)
{
    std::vector<Support::tavro_wstring> parameters;
    if (nullptr != in_text)
    {
        parameters.push_back(Support::tavro_wstring(in_text));
    }
    TAVROTHROW(Support::ErrorException(in_state, DRUNE_ERROR, Support::tavro_wstring(in_key), parameters));
}

// The cause a lost connection is reported with when a recorded error is
// raised again as "DruneConnFailedWithError": the transport's own text when
// the error already says the connection failed, else the error's English
// message; never the key of a message, nor the same words twice.
inline std::string LostConnectionCause(const Support::ErrorException& in_error)
{
    if (in_error.GetMessageKeyOrText().IsEqual(Support::tavro_wstring("DruneConnFailedWithError"), true) &&
        in_error.HasMessageParams())
    {
        return in_error.GetMessageParams().front().GetAsUTF8();
    }
    Support::ErrorException copy(in_error);
    return DriverSupport::DSLoggerFactory::GetErrorMessageEnUS(copy).GetAsUTF8();
}

[[noreturn]] inline void ThrowHiveError(const char* in_text)
{
    Throw(Support::DIAG_GENERAL_ERROR, "DruneHiveError", in_text);
}

// A reply the driver refused (it names another call, or a sequence number
// not the call's) or could not read (garbled on the wire): a fault of the
// connection, never the server's answer. A reply too large for the limits
// is the server's answer, read as far as the limit allows.
inline bool IsRefusedReply(const apache::thrift::TException& in_error)
{
    using apache::thrift::TApplicationException;
    using apache::thrift::protocol::TProtocolException;
    if (const auto* reply = dynamic_cast<const TApplicationException*>(&in_error))
    {
        const TApplicationException::TApplicationExceptionType type = reply->getType();
        return TApplicationException::WRONG_METHOD_NAME == type || TApplicationException::BAD_SEQUENCE_ID == type ||
               TApplicationException::INVALID_MESSAGE_TYPE == type;
    }
    if (const auto* garbled = dynamic_cast<const TProtocolException*>(&in_error))
    {
        const TProtocolException::TProtocolExceptionType type = garbled->getType();
        return TProtocolException::INVALID_DATA == type || TProtocolException::NEGATIVE_SIZE == type ||
               TProtocolException::BAD_VERSION == type || TProtocolException::UNKNOWN == type;
    }
    return false;
}

// An exception the server sent as its reply, carrying the name of the call
// it answered: the connection's client raises it in place of the bare
// exception, so that the message names the call however far it travels.
class ServerExceptionReply : public apache::thrift::TApplicationException
{
public:
    ServerExceptionReply(const apache::thrift::TApplicationException& in_reply, const char* in_call)
        : apache::thrift::TApplicationException(in_reply.getType(), in_reply.what()), m_call(in_call)
    {
    }

    const std::string& GetCall() const { return m_call; }

private:
    std::string m_call;
};

// Runs in_call; an exception the server sent as its reply goes on named with
// in_name, unless a client below named it already.
template <typename Call>
void CallNamed(const char* in_name, const Call& in_call)
{
    try
    {
        in_call();
    }
    catch (const ServerExceptionReply&)
    {
        throw;
    }
    catch (const apache::thrift::TApplicationException& e)
    {
        if (IsRefusedReply(e))
        {
            throw;
        }
        throw ServerExceptionReply(e, in_name);
    }
}

// The error a server's exception reply is reported with: HY000
// "DruneServerExceptionReply" naming the call and the server's text, the
// same on every call.
inline Support::ErrorException ServerExceptionReplyError(const apache::thrift::TApplicationException& in_reply)
{
    const auto* named = dynamic_cast<const ServerExceptionReply*>(&in_reply);
    const std::string call = nullptr != named ? named->GetCall() : std::string("the call");
    return Support::ErrorException(
        Support::DIAG_GENERAL_ERROR, DRUNE_ERROR, Support::tavro_wstring("DruneServerExceptionReply"),
        std::vector<Support::tavro_wstring>{Support::tavro_wstring(call), Support::tavro_wstring(in_reply.what())});
}

// The cause a refused reply is reported with (08S01 "DruneConnFailedWithError").
inline std::string RefusedReplyCause(const apache::thrift::TException& in_error)
{
    return std::string("the reply was refused: ") + in_error.what();
}

// The failure mapping every client call shares: an ErrorException passes, a
// lost transport is 08S01, another Thrift failure HY000 with its text, and
// anything else HY000 with the operation's own key and its parameters. Call
// inside a catch.
[[noreturn]] inline void RethrowAsClientError(const char* in_unknownKey,
                                             const std::vector<Support::tavro_wstring>& in_unknownParameters)
{
    try
    {
        throw;
    }
    catch (const Support::ErrorException&)
    {
        throw;
    }
    catch (const apache::thrift::transport::TTransportException& e)
    {
        Throw(Support::DIAG_COMM_LINK_FAILURE, "DruneConnFailedWithError", e.what());
    }
    catch (const apache::thrift::TException& e)
    {
        if (IsRefusedReply(e))
        {
            Throw(Support::DIAG_COMM_LINK_FAILURE, "DruneConnFailedWithError", RefusedReplyCause(e).c_str());
        }
        // The server answered, with an exception instead of a status: the
        // connection holds, and the call is what failed.
        if (const auto* reply = dynamic_cast<const apache::thrift::TApplicationException*>(&e))
        {
            TAVROTHROW(ServerExceptionReplyError(*reply));
        }
        ThrowHiveError(e.what());
    }
    catch (...)
    {
        TAVROTHROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, DRUNE_ERROR,
                                           Support::tavro_wstring(in_unknownKey), in_unknownParameters));
    }
}

// The same with in_unknownText as the key's one parameter when given.
[[noreturn]] inline void RethrowAsClientError(const char* in_unknownKey, const char* in_unknownText = nullptr)
{
    std::vector<Support::tavro_wstring> parameters;
    if (nullptr != in_unknownText)
    {
        parameters.push_back(Support::tavro_wstring(in_unknownText));
    }
    RethrowAsClientError(in_unknownKey, parameters);
}

} // namespace ClientErrors
} // namespace Drune
} // namespace Tavro
