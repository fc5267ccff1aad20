#include "driver/HiveClient/DruneTCLIServiceIf.h"

#include "ThriftExtension/TETSocket.h"

#include "DruneClientLog.h"
#include "driver/Core/DruneConstants.h"

#include "Support/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"

namespace Tavro {
namespace Drune {

namespace {

const char LOG_CLASS[] = "DruneTCLIServiceIf";

[[noreturn]] void ThrowUnsupportedCall(Support::ILogger& in_log, const char* in_call)
{
    ClientLog::Entrance(in_log, DRUNE_LOG_NAMESPACE, LOG_CLASS, in_call);
    TAVROTHROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, DRUNE_ERROR,
                                       Support::tavro_wstring("DruneUnsupportedThriftAPICall"),
                                       std::vector<Support::tavro_wstring>{Support::tavro_wstring(in_call)}));
}

} // namespace

bool DruneTCLIServiceIf::HasBytesWaiting()
{
    auto* const socket = dynamic_cast<apache::thrift::transport::TETSocket*>(GetTSocketPtrRef());
    return nullptr != socket && socket->HasBytesWaiting();
}

DruneTCLIServiceIf::DruneTCLIServiceIf(Support::ILogger& in_log) : m_log(&in_log), m_socketRef(m_socket)
{
}

DruneTCLIServiceIf::DruneTCLIServiceIf(TSocket*& in_socket, Support::ILogger& in_log)
    : m_log(&in_log), m_socketRef(in_socket)
{
}

DruneTCLIServiceIf::~DruneTCLIServiceIf()
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, LOG_CLASS, "~DruneTCLIServiceIf");
}

bool DruneTCLIServiceIf::GetResultSetMetadataAndFirstPage(
    apache::hive::service::cli::thrift::TGetResultSetMetadataResp&,
    const apache::hive::service::cli::thrift::TGetResultSetMetadataReq&,
    apache::hive::service::cli::thrift::TFetchResultsResp&, const apache::hive::service::cli::thrift::TFetchResultsReq&,
    std::exception_ptr&)
{
    return false;
}

void DruneTCLIServiceIf::CloseImpalaOperation(apache::hive::service::cli::thrift::TCloseImpalaOperationResp&,
                                              const apache::hive::service::cli::thrift::TCloseImpalaOperationReq&)
{
    ThrowUnsupportedCall(*m_log, "CloseImpalaOperation");
}

void DruneTCLIServiceIf::GetLog(apache::hive::service::cli::thrift::TGetLogResp&,
                                const apache::hive::service::cli::thrift::TGetLogReq&)
{
    ThrowUnsupportedCall(*m_log, "GetLog");
}

} // namespace Drune
} // namespace Tavro
