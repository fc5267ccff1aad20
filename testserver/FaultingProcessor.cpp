#include "FaultingProcessor.h"

#include <thrift/TApplicationException.h>
#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/transport/TBufferTransports.h>

namespace FerrowTestServer {

using apache::thrift::TApplicationException;

namespace {

template <class Message>
void WriteMessage(apache::thrift::protocol::TProtocol* out, const std::string& name,
                  apache::thrift::protocol::TMessageType type, std::int32_t sequenceId, const Message& message)
{
    out->writeMessageBegin(name, type, sequenceId);
    message.write(out);
    out->writeMessageEnd();
    out->getTransport()->writeEnd();
    out->getTransport()->flush();
}

} // namespace

bool FaultingProcessor::dispatchCall(apache::thrift::protocol::TProtocol* in, apache::thrift::protocol::TProtocol* out,
                                     const std::string& name, std::int32_t sequenceId, void* context)
{
    std::optional<FaultRule> fault = m_state.NextFault(name);
    if (fault && fault->kind == FaultKind::Delay)
    {
        m_state.Pause(fault->delayMilliseconds);
    }
    if (fault && (fault->kind == FaultKind::ApplicationException || fault->kind == FaultKind::DropConnection))
    {
        m_state.Record({name, sequenceId, "", "", true});
        if (fault->kind == FaultKind::DropConnection)
        {
            return false; // the connection ends without a reply
        }
        in->skip(apache::thrift::protocol::T_STRUCT);
        in->readMessageEnd();
        in->getTransport()->readEnd();
        const TApplicationException exception(
            static_cast<TApplicationException::TApplicationExceptionType>(fault->applicationExceptionType),
            fault->message);
        WriteMessage(out, name, apache::thrift::protocol::T_EXCEPTION, sequenceId, exception);
        return true;
    }
    const bool dropAfterServing = fault && fault->kind == FaultKind::DropAfterServing;
    m_handler->Prepare(sequenceId, std::move(fault));
    if (dropAfterServing)
    {
        // The call takes effect, its reply is lost with the connection.
        auto discarded = std::make_shared<apache::thrift::transport::TMemoryBuffer>();
        apache::thrift::protocol::TBinaryProtocol sink(discarded);
        hive::TCLIServiceProcessor::dispatchCall(in, &sink, name, sequenceId, context);
        return false;
    }
    if (name == "OpenSession")
    {
        ServeOpenSession(in, out, sequenceId);
        return true;
    }
    return hive::TCLIServiceProcessor::dispatchCall(in, out, name, sequenceId, context);
}

// A fresh request holds client_protocol's default with its flag set, so a
// request read into one could not tell an offered HIVE_CLI_SERVICE_PROTOCOL_V8
// from none. This one starts with the flag clear: set after the read, the
// client offered a version.
void FaultingProcessor::ServeOpenSession(apache::thrift::protocol::TProtocol* in,
                                         apache::thrift::protocol::TProtocol* out, std::int32_t sequenceId)
{
    hive::TCLIService_OpenSession_args args;
    args.req.__isset.client_protocol = false;
    args.read(in);
    in->readMessageEnd();
    in->getTransport()->readEnd();
    hive::TCLIService_OpenSession_result result;
    try
    {
        m_handler->OpenSession(result.success, args.req);
        result.__isset.success = true;
    }
    catch (const std::exception& e)
    {
        WriteMessage(out, "OpenSession", apache::thrift::protocol::T_EXCEPTION, sequenceId,
                     TApplicationException(e.what()));
        return;
    }
    WriteMessage(out, "OpenSession", apache::thrift::protocol::T_REPLY, sequenceId, result);
}

std::shared_ptr<apache::thrift::TProcessor>
ConnectionProcessorFactory::getProcessor(const apache::thrift::TConnectionInfo&)
{
    return std::make_shared<FaultingProcessor>(std::make_shared<ServiceHandler>(m_state), m_state);
}

} // namespace FerrowTestServer
