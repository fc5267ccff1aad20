/*
 * Answers the HiveServer1 calls of a connection from one handler that keeps the last result and a
 * position in it. The processor hands each call's fault rule to the handler before dispatching;
 * Begin then takes the rule, records the call and raises an error rule as an exception. execute
 * replaces the result, the fetch calls share one position and move it forward, and the schema
 * calls describe the columns. Long results arrive in windows of rows that HasRowLeft refills. The
 * state behind all this is shared by the connections.
 */
#include "HiveServer1Handler.h"

#include "CatalogResults.h"
#include "FaultingProcessor.h"
#include "HttpCredentialCheck.h"
#include "SparkTypes.h"
#include "StatementCommands.h"

#include <algorithm>
#include <atomic>
#include <cctype>

namespace FerrowTestServer {

namespace hs1 = Apache::Hadoop::Hive;

namespace {

std::string LowerCase(std::string text)
{
    // Taken as unsigned char because tolower is undefined for negative values, which a plain char
    // may hold.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

hs1::HiveServerException Refusal(const std::string& message, std::int32_t errorCode, const std::string& sqlState)
{
    hs1::HiveServerException refused;
    refused.__set_message(message);
    refused.__set_errorCode(errorCode);
    refused.__set_SQLState(sqlState);
    return refused;
}

hs1::FieldSchema Field(const std::string& name, const SparkType& type)
{
    hs1::FieldSchema field;
    field.__set_name(name);
    field.__set_type(LowerCase(type.name));
    return field;
}

// The Thrift type a value of the type is written as; every type without a
// Thrift counterpart is written as text.
std::string ThriftTypeName(hive::TTypeId::type id)
{
    switch (id)
    {
    case hive::TTypeId::BOOLEAN_TYPE:
        return "bool";
    case hive::TTypeId::TINYINT_TYPE:
        return "byte";
    case hive::TTypeId::SMALLINT_TYPE:
        return "i16";
    case hive::TTypeId::INT_TYPE:
        return "i32";
    case hive::TTypeId::BIGINT_TYPE:
        return "i64";
    // Thrift has no 32-bit floating type, so FLOAT shares the name of DOUBLE.
    case hive::TTypeId::FLOAT_TYPE:
    case hive::TTypeId::DOUBLE_TYPE:
        return "double";
    default:
        return "string";
    }
}

// A cell as HiveServer1 writes it into a row's line: bytes of BINARY as
// Base64 text, for a Thrift string carries text (raw bytes lose a strict
// client the stream).
std::string CellLine(const Cell& cell, const SparkType& type)
{
    // A row's line is plain text with no separate null mark, so NULL is written as a word.
    if (cell.IsNull())
    {
        return "NULL";
    }
    const std::string text = CellText(cell, type);
    return type.id == hive::TTypeId::BINARY_TYPE ? Base64Encoded(text) : text;
}

// A query id unique within the server, in Hive's form.
std::string NextQueryId()
{
    // Static, so the count runs across the handlers of the process, and atomic, since connections
    // are served on different threads. The first id is "hive_1".
    static std::atomic<std::uint64_t> queries{0};
    return "hive_" + std::to_string(++queries);
}

} // namespace

HiveServer1Handler::HiveServer1Handler(ServiceState& state)
    : m_state(state), m_db(state.Schemas(), "default", state.Options().profile.version),
      m_catalog(state.Options().catalog)
{
    // Hive's SHOW TABLES answers the names alone.
    m_catalog.showTablesColumns = {"tableName"};
}

void HiveServer1Handler::Begin(const char* call, const std::string& statement)
{
    // The rule is good for one call. The reset is needed because an optional that was moved from
    // still counts as holding a value, and the next call would find it again.
    std::optional<FaultRule> fault = std::move(m_fault);
    m_fault.reset();
    // Recorded before the throw, so a refused call shows up among the records too.
    m_state.Record({call, 0, "", statement, fault.has_value()});
    if (fault && fault->kind == FaultKind::ErrorStatus)
    {
        throw Refusal(fault->message, fault->errorCode, fault->sqlState);
    }
}

ResultTable HiveServer1Handler::RunQuery(const std::string& query)
{
    try
    {
        SessionContext context{m_db, m_state.Schemas(), m_conf, m_state.Options().profile, CatalogScope(),
                               &m_catalog, &m_state.Options()};
        // Commands get the first look. An empty answer means the text is none of them, and the
        // database runs it, reading its rows window by window.
        std::optional<ResultTable> command = RunCommand(query, context);
        return command ? std::move(*command) : m_db.Run(query, nullptr, kStreamWindowRows);
    }
    catch (const SqlError& error)
    {
        // SQL errors leave as the exception HiveServer1 declares, with SQLSTATE 42000, the class
        // for syntax errors and access violations.
        throw Refusal(error.what(), error.Code(), "42000");
    }
}

// Result, types and position belong together: types left behind would be matched with the next
// result's columns.
void HiveServer1Handler::ForgetLastResult()
{
    m_lastResult = ResultTable();
    m_lastTypes.clear();
    m_nextRow = 0;
}

void HiveServer1Handler::execute(const std::string& query)
{
    Begin("execute", query);
    // The last result's statement ends before the next one runs, as a new
    // statement ends the last one's in Hive; it would hold SQLite's read
    // lock against the new one otherwise.
    ForgetLastResult();
    // A refused statement throws here, with the old result already gone, so there is nothing to
    // fetch after it. The query text and id are set only once a statement has run.
    m_lastResult = RunQuery(query);
    for (std::size_t column = 0; column < m_lastResult.columns.size(); ++column)
    {
        // One type per column, in column order. RowText and the schema calls use the same index
        // for both lists.
        m_lastTypes.push_back(ColumnType(m_lastResult, column));
    }
    m_lastQuery = query;
    m_lastQueryId = NextQueryId();
}

// Makes sure m_nextRow points at a loaded row, reading on when the window is used up. With 3 rows
// held and m_nextRow at 3, the next rows are loaded and the position returns to 0.
bool HiveServer1Handler::HasRowLeft()
{
    if (m_nextRow < m_lastResult.rows.size())
    {
        return true;
    }
    if (!m_lastResult.rest || m_lastResult.rest->AtEnd())
    {
        return false;
    }
    // The used window is dropped first, so that one window at a time is held. The position has to
    // go back with it, as it counts within the window and not within the whole result.
    m_lastResult.rows.clear();
    m_nextRow = 0;
    m_lastResult.rest->Read(kStreamWindowRows, m_lastResult.rows);
    // The read may bring nothing, so the rows decide the answer.
    return !m_lastResult.rows.empty();
}

// The row is an index into the current window, so callers ask HasRowLeft first. Cells 7, NULL and
// x give "7", a tab, "NULL", a tab and "x".
std::string HiveServer1Handler::RowText(std::size_t row) const
{
    std::string text;
    for (std::size_t column = 0; column < m_lastResult.columns.size(); ++column)
    {
        if (column > 0)
        {
            text += '\t';
        }
        text += CellLine(m_lastResult.rows[row][column], m_lastTypes[column]);
    }
    return text;
}

void HiveServer1Handler::fetchOne(std::string& row)
{
    Begin("fetchOne");
    row.clear();
    // Past the last row the text stays empty, with no error raised.
    if (HasRowLeft())
    {
        row = RowText(m_nextRow++);
    }
}

void HiveServer1Handler::fetchN(std::vector<std::string>& rows, const std::int32_t numRows)
{
    Begin("fetchN");
    rows.clear();
    // A zero or negative count asks for no rows. With a cap of 100, a request for 1000 gets 100,
    // and the next call carries on from there.
    std::size_t wanted = numRows > 0 ? static_cast<std::size_t>(numRows) : 0;
    const int cap = m_state.Options().hs1BatchRows;
    if (cap > 0)
    {
        wanted = std::min(wanted, static_cast<std::size_t>(cap));
    }
    // The count is tested first: a full batch must not make HasRowLeft load another window.
    while (rows.size() < wanted && HasRowLeft())
    {
        rows.push_back(RowText(m_nextRow++));
    }
}

void HiveServer1Handler::fetchAll(std::vector<std::string>& rows)
{
    Begin("fetchAll");
    rows.clear();
    // Begins at the current position, so rows fetched earlier are not sent again.
    while (HasRowLeft())
    {
        rows.push_back(RowText(m_nextRow++));
    }
}

void HiveServer1Handler::getSchema(hs1::Schema& schema)
{
    Begin("getSchema");
    schema.fieldSchemas.clear();
    // Built from the columns alone, so it works for a result without rows and after the rows were
    // fetched. With no result the list is empty.
    for (std::size_t column = 0; column < m_lastResult.columns.size(); ++column)
    {
        schema.fieldSchemas.push_back(Field(m_lastResult.columns[column].name, m_lastTypes[column]));
    }
    // The list was filled directly and not through a setter, so its flag is raised by hand.
    schema.__isset.fieldSchemas = true;
}

void HiveServer1Handler::getThriftSchema(hs1::Schema& schema)
{
    Begin("getThriftSchema");
    schema.fieldSchemas.clear();
    for (std::size_t column = 0; column < m_lastResult.columns.size(); ++column)
    {
        hs1::FieldSchema field;
        field.__set_name(m_lastResult.columns[column].name);
        // Names the wire type where getSchema names the SQL type: a BIGINT column is "i64" here.
        field.__set_type(ThriftTypeName(m_lastTypes[column].id));
        schema.fieldSchemas.push_back(field);
    }
    schema.__isset.fieldSchemas = true;
}

void HiveServer1Handler::getClusterStatus(hs1::HiveClusterStatus& status)
{
    Begin("getClusterStatus");
    // Fixed figures: one tracker, running, with room for one map and one reduce task and none at
    // work.
    status.__set_taskTrackers(1);
    status.__set_mapTasks(0);
    status.__set_reduceTasks(0);
    status.__set_maxMapTasks(1);
    status.__set_maxReduceTasks(1);
    status.__set_state(hs1::JobTrackerState::RUNNING);
}

void HiveServer1Handler::getQueryPlan(hs1::QueryPlan& plan)
{
    Begin("getQueryPlan");
    plan = hs1::QueryPlan();
    plan.__isset.queries = true;
    // No query has run since the connection began or since clean, so the plan is empty and neither
    // started nor done.
    if (m_lastQueryId.empty())
    {
        plan.__set_done(false);
        plan.__set_started(false);
        return;
    }
    const std::string stageId = "Stage-0";
    hs1::Stage stage;
    stage.__set_stageId(stageId);
    stage.__set_stageType(hs1::StageType::FETCH);
    stage.__isset.stageAttributes = stage.__isset.stageCounters = stage.__isset.taskList = true;
    // execute returns only after its query ran, so a plan asked for later can report the stage as
    // started and done.
    stage.__set_done(true);
    stage.__set_started(true);
    hs1::Graph stages;
    stages.__set_nodeType(hs1::NodeType::STAGE);
    // The root must carry the same id as the stage in the list, or the graph would point at
    // nothing.
    stages.__set_roots({stageId});
    stages.__isset.adjacencyList = true;
    hs1::Query query;
    query.__set_queryId(m_lastQueryId);
    query.__set_queryType("");
    query.__set_queryAttributes({{"queryString", m_lastQuery}});
    query.__isset.queryCounters = true;
    query.__set_stageGraph(stages);
    query.__set_stageList({stage});
    query.__set_done(true);
    query.__set_started(true);
    plan.__set_queries({query});
    plan.__set_done(true);
    plan.__set_started(true);
}

void HiveServer1Handler::clean()
{
    Begin("clean");
    ForgetLastResult();
    // An empty id is what getQueryPlan takes as no query, so clean has to clear it along with the
    // result.
    m_lastQueryId.clear();
    m_lastQuery.clear();
}

void HiveServer1Handler::get_all_databases(std::vector<std::string>& names)
{
    Begin("get_all_databases");
    names = m_state.Schemas().Names();
}

void HiveServer1Handler::get_all_tables(std::vector<std::string>& names, const std::string& dbName)
{
    Begin("get_all_tables", dbName);
    names.clear();
    // The metastore answers an unknown database with no tables.
    if (!m_state.Schemas().Has(SchemaRegistry::Normalize(dbName)))
    {
        return;
    }
    // The tables SHOW TABLES lists, in its order.
    for (const auto& table : TablesOf(m_db, SchemaRegistry::Normalize(dbName)))
    {
        names.push_back(table.first);
    }
}

void HiveServer1Handler::get_schema(std::vector<hs1::FieldSchema>& fields, const std::string& dbName,
                                    const std::string& tableName)
{
    Begin("get_schema", dbName + "." + tableName);
    fields.clear();
    // Only the call's declared exceptions may leave it: a statement's
    // HiveServerException would reach the client as an application error.
    if (!m_state.Schemas().Has(SchemaRegistry::Normalize(dbName)))
    {
        hs1::UnknownDBException unknown;
        unknown.__set_message("Database not found: " + dbName);
        throw unknown;
    }
    // SQLite answers table_info for an unknown table with no rows and no error, so an empty result
    // means the table does not exist.
    const ResultTable columns = RunQuery("PRAGMA " + QuoteIdentifier(SchemaRegistry::Normalize(dbName)) +
                                         ".table_info(" + QuoteIdentifier(tableName) + ")");
    if (columns.rows.empty())
    {
        hs1::UnknownTableException unknown;
        unknown.__set_message("Table not found: " + dbName + "." + tableName);
        throw unknown;
    }
    for (const std::vector<Cell>& row : columns.rows)
    {
        // table_info gives one row per column of the table, with the name in field 1 and the
        // declared type in field 2.
        fields.push_back(Field(row[1].bytes, ParseDeclaredType(row[2].bytes)));
    }
}

namespace {

// Takes each call's fault rule: those around a call as on the HiveServer2
// face (a delay, an exception reply, a connection dropped before or after
// serving, a mangled reply); an error rule is raised by the handler as the
// call's HiveServerException.
class HiveServer1Processor : public hs1::ThriftHiveProcessor
{
public:
    // The base is built first and gets a copy of the pointer. Only then may the parameter be moved
    // into m_handler.
    HiveServer1Processor(ServiceState& state, std::shared_ptr<HiveServer1Handler> handler)
        : ThriftHiveProcessor(handler), m_state(state), m_handler(std::move(handler))
    {
    }

protected:
    bool dispatchCall(apache::thrift::protocol::TProtocol* in, apache::thrift::protocol::TProtocol* out,
                      const std::string& name, std::int32_t sequenceId, void* context) override
    {
        std::optional<FaultRule> fault = m_state.NextFault(name);
        const std::optional<bool> taken =
            ServeAroundCall(fault, m_state, in, out, name, sequenceId, [&](apache::thrift::protocol::TProtocol* sink) {
                // Copied and not moved, as ServeAroundCall is still working with a reference to
                // the rule.
                m_handler->Prepare(fault);
                ThriftHiveProcessor::dispatchCall(in, sink, name, sequenceId, context);
            });
        if (taken)
        {
            return *taken;
        }
        // Reached with no rule, after a delay, or with a kind left to the handler, such as
        // ErrorStatus, which Begin raises.
        m_handler->Prepare(std::move(fault));
        return ThriftHiveProcessor::dispatchCall(in, out, name, sequenceId, context);
    }

private:
    ServiceState& m_state;
    std::shared_ptr<HiveServer1Handler> m_handler;
};

} // namespace

std::shared_ptr<apache::thrift::TProcessor> HiveServer1ProcessorFactory::getProcessor(
    const apache::thrift::TConnectionInfo&)
{
    // A new handler for each connection keeps its last result and position apart from those of
    // other clients.
    return std::make_shared<HiveServer1Processor>(m_state, std::make_shared<HiveServer1Handler>(m_state));
}

} // namespace FerrowTestServer
