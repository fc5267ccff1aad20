// A TCLIService call over memory buffers: a connection log at INFO that
// drops every record, as a file logger at that level does, and the
// generated client over an input buffer refilled with one canned reply
// before every call and an output buffer emptied.
#pragma once

#include "Support/ILogger.h"

#include <thrift-generated/TCLIService.h>
#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/transport/TBufferTransports.h>

#include <memory>
#include <string>

namespace FerrowBench
{

class InfoLogger : public Tavro::Support::ILogger
{
public:
    std::string GetLocale() override { return "en-US"; }
    Tavro::Support::LogLevel GetLogLevel() override { return Tavro::Support::LOG_INFO; }
    void LogDebug(const char*, const char*, const char*, const char*, ...) override {}
    void LogError(const char*, const char*, const char*, const Tavro::Support::ErrorException&) override {}
    void LogError(const char*, const char*, const char*, const char*, ...) override {}
    void LogFatal(const char*, const char*, const char*, const char*, ...) override {}
    void LogFunctionEntrance(const char*, const char*, const char*) override {}
    void LogInfo(const char*, const char*, const char*, const char*, ...) override {}
    void LogTrace(const char*, const char*, const char*, const char*, ...) override {}
    void LogWarning(const char*, const char*, const char*, const char*, ...) override {}
    void SetLocale(const std::string&) override {}
    void SetLogLevel(Tavro::Support::LogLevel) override {}
};

// The reply message of the call in_name carrying in_result (a generated
// TCLIService_<name>_result with its success set).
template <class Result>
std::string CannedReply(const char* in_name, const Result& in_result)
{
    auto buffer = std::make_shared<apache::thrift::transport::TMemoryBuffer>();
    apache::thrift::protocol::TBinaryProtocol protocol(buffer);
    protocol.writeMessageBegin(in_name, apache::thrift::protocol::T_REPLY, 0);
    in_result.write(&protocol);
    protocol.writeMessageEnd();
    return buffer->getBufferAsString();
}

class CannedWire
{
public:
    explicit CannedWire(std::string in_reply)
        : m_reply(std::move(in_reply)),
          m_input(std::make_shared<apache::thrift::transport::TMemoryBuffer>()),
          m_output(std::make_shared<apache::thrift::transport::TMemoryBuffer>())
    {
    }

    void Refill()
    {
        m_input->resetBuffer(reinterpret_cast<uint8_t*>(&m_reply[0]), static_cast<uint32_t>(m_reply.size()));
        m_output->resetBuffer();
    }

    apache::hive::service::cli::thrift::TCLIServiceClient* NewClient()
    {
        return new apache::hive::service::cli::thrift::TCLIServiceClient(
            std::make_shared<apache::thrift::protocol::TBinaryProtocol>(m_input),
            std::make_shared<apache::thrift::protocol::TBinaryProtocol>(m_output));
    }

private:
    std::string m_reply;
    std::shared_ptr<apache::thrift::transport::TMemoryBuffer> m_input;
    std::shared_ptr<apache::thrift::transport::TMemoryBuffer> m_output;
};

} // namespace FerrowBench
