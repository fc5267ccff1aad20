// The HiveServer1 face of the test server: the generated ThriftHive service
// over the same SQL engine and call record. A connection is its own
// session, with the default schema current until a USE changes it. Rows go
// out as TAB-separated text lines with "NULL" for SQL NULL, from the last
// statement's result, a long one read from SQLite a window at a time as it
// is fetched. SHOW TABLES answers one column of table names, as Hive's
// does.
#pragma once

#include "ServiceState.h"
#include "SparkTypes.h"

#include <thrift-generated/ThriftHive.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace FerrowTestServer {

class HiveServer1Handler : public Apache::Hadoop::Hive::ThriftHiveIf
{
public:
    explicit HiveServer1Handler(ServiceState& state);

    // The fault rule of the call about to be served, if any.
    void Prepare(std::optional<FaultRule> fault) { m_fault = std::move(fault); }

    // Runs the statement; a refused one raises HiveServerException with the
    // engine's message, error code and "42000".
    void execute(const std::string& query) override;
    void fetchOne(std::string& row) override;
    void fetchN(std::vector<std::string>& rows, const std::int32_t numRows) override;
    void fetchAll(std::vector<std::string>& rows) override;
    // The last result's columns with Hive's lower-case type names.
    void getSchema(Apache::Hadoop::Hive::Schema& schema) override;
    // The same columns with the Thrift type names their rows are written
    // in (i32, string, ...), as HiveServer1's serializer declares them.
    void getThriftSchema(Apache::Hadoop::Hive::Schema& schema) override;
    // A cluster of one local task tracker, as a HiveServer1 that runs its
    // jobs in process reports it.
    void getClusterStatus(Apache::Hadoop::Hive::HiveClusterStatus& status) override;
    // The plan of the last statement run: one query with its text and one
    // finished fetch stage; no query before the first or after clean.
    void getQueryPlan(Apache::Hadoop::Hive::QueryPlan& plan) override;
    // Forgets the last statement's result.
    void clean() override;
    void get_all_databases(std::vector<std::string>& names) override;
    void get_all_tables(std::vector<std::string>& names, const std::string& dbName) override;
    void get_schema(std::vector<Apache::Hadoop::Hive::FieldSchema>& fields, const std::string& dbName,
                    const std::string& tableName) override;

private:
    // Records the call; an error fault raises its HiveServerException.
    void Begin(const char* call, const std::string& statement = std::string());
    std::string RowText(std::size_t row) const;
    // Whether a row is left to fetch, reading the next window of a long
    // result when the held rows are spent.
    bool HasRowLeft();
    // A long statement result is read a window at a time (kStreamWindowRows).
    ResultTable RunQuery(const std::string& query);
    void ForgetLastResult();

    ServiceState& m_state;
    SessionDatabase m_db;
    std::map<std::string, std::string> m_conf;
    CatalogKnobs m_catalog;
    ResultTable m_lastResult;
    // The last result's column types, fixed by its first window of rows.
    std::vector<SparkType> m_lastTypes;
    std::size_t m_nextRow = 0;
    // The last statement run and its query id; empty before the first.
    std::string m_lastQuery;
    std::string m_lastQueryId;
    std::optional<FaultRule> m_fault;
};

// One HiveServer1 handler and processor per connection.
class HiveServer1ProcessorFactory : public apache::thrift::TProcessorFactory
{
public:
    explicit HiveServer1ProcessorFactory(ServiceState& state) : m_state(state) {}
    std::shared_ptr<apache::thrift::TProcessor> getProcessor(const apache::thrift::TConnectionInfo& info) override;

private:
    ServiceState& m_state;
};

} // namespace FerrowTestServer
