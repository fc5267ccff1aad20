#include "driver/HiveClient/DruneThriftHiveThreadSafeClient.h"

#include "DruneClientLog.h"
#include "driver/Core/DruneConstants.h"

#include "Support/CriticalSectionLock.h"

#include <string>

namespace Tavro {
namespace Drune {

namespace hive = Apache::Hadoop::Hive;

namespace {

const char CLASS_NAME[] = "FOThriftHiveThreadSafeClient";

// Writes the profile-leave line when the call ends, by return or exception.
class ProfileScope
{
public:
    ProfileScope(Support::ILogger* in_log, const char* in_function) : m_log(in_log), m_function(in_function)
    {
        if (nullptr != m_log)
        {
            m_log->LogTrace(DRUNE_LOG_NAMESPACE, CLASS_NAME, m_function, "+++++ profile enter +++++");
        }
    }

    ~ProfileScope()
    {
        if (nullptr != m_log)
        {
            m_log->LogTrace(DRUNE_LOG_NAMESPACE, CLASS_NAME, m_function, "+++++ profile leave +++++");
        }
    }

    ProfileScope(const ProfileScope&) = delete;
    ProfileScope& operator=(const ProfileScope&) = delete;

private:
    Support::ILogger* m_log;
    const char* m_function;
};

// The argument lines are made only when the debug level is on, so that a
// quiet log costs one comparison per call.
template <typename MakeText>
void LogArguments(Support::ILogger* in_log, const char* in_function, MakeText&& in_makeText)
{
    if (nullptr != in_log && ClientLog::IsDebug(*in_log))
    {
        ClientLog::Debug(*in_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, in_function, in_makeText());
    }
}

} // namespace

DruneThriftHiveThreadSafeClient::DruneThriftHiveThreadSafeClient(
    std::shared_ptr<apache::thrift::protocol::TProtocol> in_protocol, Support::ILogger* in_log)
    : ThriftHiveClient(std::move(in_protocol)), m_log(in_log)
{
    if (nullptr != m_log)
    {
        ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, CLASS_NAME);
    }
}

DruneThriftHiveThreadSafeClient::~DruneThriftHiveThreadSafeClient()
{
    if (nullptr != m_log)
    {
        ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "~FOThriftHiveThreadSafeClient");
    }
}

template <typename Call>
void DruneThriftHiveThreadSafeClient::Locked(const char* in_function, Call&& in_call)
{
    Support::CriticalSectionLock lock(m_mutex);
    ProfileScope profile(m_log, in_function);
    in_call();
}

void DruneThriftHiveThreadSafeClient::execute(const std::string& in_query)
{
    LogArguments(m_log, "execute", [&] { return "\n    query = " + in_query; });
    Locked("execute", [&] { ThriftHiveClient::execute(in_query); });
}

void DruneThriftHiveThreadSafeClient::fetchOne(std::string& out_row)
{
    Locked("fetchOne", [&] { ThriftHiveClient::fetchOne(out_row); });
}

void DruneThriftHiveThreadSafeClient::fetchN(std::vector<std::string>& out_rows, const int32_t in_numRows)
{
    LogArguments(m_log, "fetchN", [&] { return "\n    numRows = " + std::to_string(in_numRows); });
    Locked("fetchN", [&] { ThriftHiveClient::fetchN(out_rows, in_numRows); });
}

void DruneThriftHiveThreadSafeClient::fetchAll(std::vector<std::string>& out_rows)
{
    Locked("fetchAll", [&] { ThriftHiveClient::fetchAll(out_rows); });
}

void DruneThriftHiveThreadSafeClient::getSchema(hive::Schema& out_schema)
{
    Locked("getSchema", [&] { ThriftHiveClient::getSchema(out_schema); });
}

void DruneThriftHiveThreadSafeClient::clean()
{
    Locked("clean", [&] { ThriftHiveClient::clean(); });
}

void DruneThriftHiveThreadSafeClient::get_all_databases(std::vector<std::string>& out_names)
{
    Locked("get_all_databases", [&] { ThriftHiveClient::get_all_databases(out_names); });
}

void DruneThriftHiveThreadSafeClient::get_all_tables(std::vector<std::string>& out_names,
                                                     const std::string& in_dbName)
{
    LogArguments(m_log, "get_all_tables", [&] { return "\n    db_name = " + in_dbName; });
    Locked("get_all_tables", [&] { ThriftHiveClient::get_all_tables(out_names, in_dbName); });
}

void DruneThriftHiveThreadSafeClient::get_schema(std::vector<hive::FieldSchema>& out_fields,
                                                 const std::string& in_dbName, const std::string& in_tableName)
{
    LogArguments(m_log, "get_schema",
                 [&] { return "\n    db_name = " + in_dbName + "\n    table_name = " + in_tableName; });
    Locked("get_schema", [&] { ThriftHiveClient::get_schema(out_fields, in_dbName, in_tableName); });
}

} // namespace Drune
} // namespace Tavro
