// Every HiveServer1 connection: the generated client with one mutex around
// each call the driver makes, held from request to reply, so that calls of
// several threads on one connection become one sequence on the wire.
#pragma once

#include "Support/CriticalSection.h"

#include <thrift-generated/ThriftHive.h>

#include <memory>

namespace Tavro {
namespace Support {
class ILogger;
}

namespace Drune {

class DruneThriftHiveThreadSafeClient : public Apache::Hadoop::Hive::ThriftHiveClient
{
public:
    // The logger, which may be null, outlives the client.
    DruneThriftHiveThreadSafeClient(std::shared_ptr<apache::thrift::protocol::TProtocol> in_protocol,
                                    Support::ILogger* in_log);
    ~DruneThriftHiveThreadSafeClient() override;

    void execute(const std::string& in_query) override;
    void fetchOne(std::string& out_row) override;
    void fetchN(std::vector<std::string>& out_rows, const int32_t in_numRows) override;
    void fetchAll(std::vector<std::string>& out_rows) override;
    void getSchema(Apache::Hadoop::Hive::Schema& out_schema) override;
    void clean() override;
    void get_all_databases(std::vector<std::string>& out_names) override;
    void get_all_tables(std::vector<std::string>& out_names, const std::string& in_dbName) override;
    void get_schema(std::vector<Apache::Hadoop::Hive::FieldSchema>& out_fields, const std::string& in_dbName,
                    const std::string& in_tableName) override;

private:
    template <typename Call>
    void Locked(const char* in_function, Call&& in_call);

    Support::CriticalSection m_mutex;
    Support::ILogger* m_log;
};

} // namespace Drune
} // namespace Tavro
