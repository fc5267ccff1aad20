// What the catalog requests of the HiveServer2 client share: the request
// set-up, the direct results of a reply, the temporary schema and the
// pattern escape of names.
#pragma once

#include "DruneClientLog.h"
#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneSettings.h"
#include "driver/HiveClient/DruneAutoCloseTOperationHandle.h"
#include "driver/HiveClient/DruneTCLIServiceClient.h"

#include <thrift-generated/TCLIService_types.h>

#include <string>

namespace Tavro {
namespace Drune {
namespace CatalogRequests {

inline bool IsSuccess(const apache::hive::service::cli::thrift::TStatus& in_status)
{
    return in_status.statusCode < apache::hive::service::cli::thrift::TStatusCode::STILL_EXECUTING_STATUS;
}

// Direct results of a page of RowsFetchedPerBlock rows when the session
// uses them.
template <typename Req>
void SetDirectResults(Req& io_request, const DruneSettings& in_settings, Support::ILogger& in_log,
                      const char* in_function)
{
    if (in_settings.m_isDirectResultsRequested)
    {
        apache::hive::service::cli::thrift::TSparkGetDirectResults direct;
        direct.maxRows = in_settings.m_rowsFetchedPerBlock;
        io_request.__set_getDirectResults(direct);
        ClientLog::Debug(in_log, DRUNE_LOG_NAMESPACE, "FOTCLIServiceClient", in_function,
                         "Setting the getDirectResults field in the request");
    }
}

// The session handle, and the direct results.
template <typename Req>
void Initialize(Req& io_request, const apache::hive::service::cli::thrift::TSessionHandle& in_session,
                const DruneSettings& in_settings, Support::ILogger& in_log, const char* in_function)
{
    io_request.sessionHandle = in_session;
    SetDirectResults(io_request, in_settings, in_log, in_function);
}

// The reply's direct results, or null; an operation the server closed with
// them is not closed again.
template <typename Resp>
apache::hive::service::cli::thrift::TSparkDirectResults*
DirectResultsOf(Resp& io_reply, DruneTCLIServiceClient& in_client, DruneAutoCloseTOperationHandle& io_operation)
{
    if (!io_reply.__isset.directResults)
    {
        return nullptr;
    }
    in_client.CheckCloseOpDirectResult(io_reply.directResults, io_operation);
    return &io_reply.directResults;
}

// From SPARK_CLI_SERVICE_PROTOCOL_V2 on an empty table type reads "TABLE".
inline std::string TableType(const std::string& in_type, const DruneSettings& in_settings)
{
    return in_type.empty() && in_settings.m_reportEmptyTableTypeAsTable ? std::string(DRUNE_TABLE_TYPE_TABLE)
                                                                        : in_type;
}

// The whole name is "#temp", in any letter case.
bool IsTempSchema(const std::string& in_schema);

// "#temp" never reaches the server: it is the default database there.
std::string ServerSchema(const std::string& in_schema);

// A name made into a pattern that matches it alone: backslashes doubled, a
// backslash before each "_" and "%".
std::string EscapePattern(const std::string& in_name);

} // namespace CatalogRequests
} // namespace Drune
} // namespace Tavro
