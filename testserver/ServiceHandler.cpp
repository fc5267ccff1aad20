#include "ServiceHandler.h"
#include "StatementShim.h"

#include "CatalogShaping.h"
#include "LimitZeroForm.h"
#include "SparkErrors.h"

#include "StatementCommands.h"
#include "TextAffinity.h"

#include <thrift/TApplicationException.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <limits>
#include <sqlite3.h>
#include <thread>
#include <vector>

namespace FerrowTestServer {

using apache::thrift::TApplicationException;
using hive::TOperationState;
using hive::TProtocolVersion;
using hive::TStatusCode;

namespace {

// The frames of the server's stack trace that a failed call's status
// carries: the Thrift worker that served the call, as a real server's trace
// ends.
const char* const kServingFrames[] = {
    "org.apache.hive.service.cli.thrift.ThriftCLIService:serve:ThriftCLIService.java:575",
    "org.apache.hive.service.rpc.thrift.TCLIService$Processor:getResult:TCLIService.java:1557",
    "org.apache.thrift.ProcessFunction:process:ProcessFunction.java:38",
    "org.apache.thrift.TBaseProcessor:process:TBaseProcessor.java:39",
    "org.apache.hive.service.auth.TSetIpAddressProcessor:process:TSetIpAddressProcessor.java:53",
    "org.apache.thrift.server.TThreadPoolServer$WorkerProcess:run:TThreadPoolServer.java:310",
    "java.util.concurrent.ThreadPoolExecutor:runWorker:ThreadPoolExecutor.java:1136",
    "java.util.concurrent.ThreadPoolExecutor$Worker:run:ThreadPoolExecutor.java:635",
    "java.lang.Thread:run:Thread.java:840",
};

// The trace as HiveSQLException.toTStatus lists it: "*class:message:frames:
// last frame shown", then "class:method:file:line" a frame.
std::vector<std::string> StackTraceOf(const std::string& message)
{
    const std::size_t frames = std::size(kServingFrames);
    std::vector<std::string> trace{"*org.apache.hive.service.cli.HiveSQLException:" + message + ":" +
                                   std::to_string(frames) + ":" + std::to_string(frames - 1)};
    trace.insert(trace.end(), std::begin(kServingFrames), std::end(kServingFrames));
    return trace;
}

hive::TStatus ErrorStatus(const std::string& sqlState, std::int32_t errorCode, const std::string& message)
{
    hive::TStatus status;
    status.__set_infoMessages(StackTraceOf(message));
    status.statusCode = TStatusCode::ERROR_STATUS;
    if (!sqlState.empty())
    {
        status.__set_sqlState(sqlState);
    }
    status.__set_errorCode(errorCode);
    status.__set_errorMessage(message);
    return status;
}

// How Spark reports a statement its analyser refuses.
hive::TStatus AnalysisError(const std::string& message)
{
    return ErrorStatus("42000", 0, "org.apache.spark.sql.AnalysisException: " + message);
}

// How Spark reports what SQLite refused.
hive::TStatus RefusalOf(const SqlError& error)
{
    const SparkError spark = SparkErrorOf(error.what());
    return ErrorStatus(spark.sqlState, 0, spark.message);
}

// The error class a Spark message names first ("...Exception: [CLASS] ..."),
// or nothing.
std::string ErrorClassOf(const std::string& message)
{
    const std::size_t open = message.find(": [");
    const std::size_t close = open == std::string::npos ? open : message.find(']', open);
    return close == std::string::npos ? std::string() : message.substr(open + 3, close - open - 3);
}

// Spark 3.4 and later name the error class again in front of the failure.
bool PrefixesErrorClass(const ServerProfile& profile)
{
    int major = 0;
    int minor = 0;
    return std::sscanf(profile.version.c_str(), "%d.%d", &major, &minor) == 2 &&
           (major > 3 || (major == 3 && minor >= 4));
}

// A statement's failure as the Spark Thrift Server reports it: "Error
// running query: [ERROR_CLASS] " before the exception, with the class's
// SQLSTATE. Other servers report it as it is.
hive::TStatus StatementFailure(hive::TStatus status, const ServerProfile& profile)
{
    if (profile.name != "Spark SQL")
    {
        return status;
    }
    const std::string errorClass = PrefixesErrorClass(profile) ? ErrorClassOf(status.errorMessage) : std::string();
    const std::string message =
        "Error running query: " + (errorClass.empty() ? std::string() : "[" + errorClass + "] ") + status.errorMessage;
    return ErrorStatus(status.sqlState, status.errorCode, message);
}

// Spark 3.0 and later share SparkOperation's error handling among their
// catalog operations.
bool WrapsCatalogFailures(const ServerProfile& profile)
{
    int major = 0;
    return profile.name == "Spark SQL" && std::sscanf(profile.version.c_str(), "%d", &major) == 1 && major >= 3;
}

// A catalog operation's failure as the Spark Thrift Server reports it:
// Spark's own catalog operations wrap what is no HiveSQLException in one
// reading "Error operating GET_TABLES <message>", without the exception's
// class or a SQLSTATE. Hive's operations (the key calls, other servers)
// report the refusal as it is.
hive::TStatus CatalogFailure(const SqlError& error, hive::TOperationType::type type, const ServerProfile& profile)
{
    static const hive::TOperationType::type kSparkOperations[] = {
        hive::TOperationType::GET_TYPE_INFO, hive::TOperationType::GET_CATALOGS,    hive::TOperationType::GET_SCHEMAS,
        hive::TOperationType::GET_TABLES,    hive::TOperationType::GET_TABLE_TYPES, hive::TOperationType::GET_COLUMNS,
        hive::TOperationType::GET_FUNCTIONS};
    if (!WrapsCatalogFailures(profile) ||
        std::find(std::begin(kSparkOperations), std::end(kSparkOperations), type) == std::end(kSparkOperations))
    {
        return RefusalOf(error);
    }
    std::string message = SparkErrorOf(error.what()).message;
    const std::size_t className = message.find("Exception: ");
    if (className != std::string::npos && message.find(' ') > className)
    {
        message.erase(0, className + std::string("Exception: ").size());
    }
    return ErrorStatus(
        "", 0, std::string("Error operating ") + hive::_TOperationType_VALUES_TO_NAMES.at(type) + " " + message);
}

// CloseSession of a session the server does not hold (closed, expired or
// never opened): SessionManager.closeSession's own words.
hive::TStatus UnknownSessionClosed()
{
    return ErrorStatus("", 0, "Session does not exist!");
}

hive::TStatus InvalidSessionStatus(const std::string& id)
{
    return ErrorStatus("", 0, "Invalid SessionHandle: SessionHandle [" + Hex(id) + "]");
}

hive::TStatus InvalidOperationStatus(const std::string& id)
{
    return ErrorStatus("", 0, "Invalid OperationHandle: OperationHandle [" + Hex(id) + "]");
}

std::string StateName(TOperationState::type state)
{
    const auto found = hive::_TOperationState_VALUES_TO_NAMES.find(state);
    return found == hive::_TOperationState_VALUES_TO_NAMES.end() ? std::to_string(state) : found->second;
}

Pattern Optional(bool isSet, const std::string& value)
{
    return isSet ? Pattern(value) : std::nullopt;
}

hive::TOperationHandle HandleOf(const Operation& op)
{
    hive::TOperationHandle handle;
    handle.operationId.guid = op.id;
    handle.operationId.secret = op.secret;
    handle.operationType = op.type;
    handle.hasResultSet = op.result.hasResultSet;
    if (!op.result.hasResultSet)
    {
        handle.__set_modifiedRowCount(static_cast<double>(op.result.modifiedRows));
    }
    return handle;
}

std::optional<hive::TGetInfoValue> InfoValueOf(hive::TGetInfoType::type type, const Session& session,
                                               const ServerProfile& profile)
{
    hive::TGetInfoValue value;
    switch (type)
    {
    case hive::TGetInfoType::CLI_SERVER_NAME:
    case hive::TGetInfoType::CLI_DBMS_NAME:
        value.__set_stringValue(profile.name);
        break;
    case hive::TGetInfoType::CLI_DBMS_VER:
        value.__set_stringValue(profile.version);
        break;
    case hive::TGetInfoType::CLI_USER_NAME:
        value.__set_stringValue(session.user);
        break;
    case hive::TGetInfoType::CLI_IDENTIFIER_QUOTE_CHAR:
        value.__set_stringValue("`");
        break;
    case hive::TGetInfoType::CLI_MAX_COLUMN_NAME_LEN:
    case hive::TGetInfoType::CLI_MAX_SCHEMA_NAME_LEN:
    case hive::TGetInfoType::CLI_MAX_TABLE_NAME_LEN:
    case hive::TGetInfoType::CLI_MAX_IDENTIFIER_LEN:
        value.__set_lenValue(128);
        break;
    default:
        return std::nullopt;
    }
    return value;
}

// The status of an operation as a poll sees it; the poll itself moves on.
void StatusOf(const Operation& op, hive::TGetOperationStatusResp& resp)
{
    const TOperationState::type state = op.CurrentState();
    resp.__set_operationState(state);
    resp.__set_hasResultSet(op.result.hasResultSet);
    resp.__set_operationStarted(NowMilliseconds());
    if (IsTerminal(state))
    {
        resp.__set_operationCompleted(NowMilliseconds());
    }
    if (!op.result.hasResultSet && state == TOperationState::FINISHED_STATE)
    {
        resp.__set_numModifiedRows(op.result.modifiedRows);
    }
    if (state == TOperationState::ERROR_STATE)
    {
        resp.__set_sqlState(op.sqlState);
        resp.__set_errorCode(op.errorCode);
        resp.__set_errorMessage(op.errorMessage);
    }
}

void MetadataOf(const Operation& op, const ServerProfile& profile, hive::TGetResultSetMetadataResp& resp)
{
    hive::TTableSchema schema;
    for (std::size_t c = 0; c < op.types.size(); ++c)
    {
        hive::TColumnDesc column;
        column.columnName = op.result.columns[c].name;
        column.typeDesc = TypeDescOf(op.types[c]);
        column.position = static_cast<std::int32_t>(c + 1);
        schema.columns.push_back(std::move(column));
    }
    resp.__set_schema(schema);
    if (!ServesExtensions(profile))
    {
        return; // the result's format is an extension field
    }
    resp.__set_resultFormat(op.writer->Format());
    if (op.writer->Lz4Compressed())
    {
        resp.__set_lz4Compressed(true);
    }
}

} // namespace

void ServiceHandler::Prepare(std::int32_t sequenceId, std::optional<FaultRule> fault)
{
    m_sequenceId = sequenceId;
    m_fault = std::move(fault);
}

bool ServiceHandler::Begin(const char* call, hive::TStatus& status, const std::string& sessionId,
                           const std::string& statement)
{
    std::optional<FaultRule> fault = std::move(m_fault);
    m_fault.reset();
    m_recordIndex = m_state.Record({call, m_sequenceId, Hex(sessionId), statement, fault.has_value()});
    if (fault && fault->kind == FaultKind::ErrorStatus)
    {
        status = ErrorStatus(fault->sqlState, fault->errorCode, fault->message);
        return false;
    }
    if (fault && fault->kind == FaultKind::InvalidSession)
    {
        m_state.CloseSession(sessionId);
        status = InvalidSessionStatus(sessionId);
        return false;
    }
    return true;
}

std::shared_ptr<Session> ServiceHandler::SessionOf(const char* call, hive::TStatus& status,
                                                   const hive::TSessionHandle& handle, const std::string& statement)
{
    if (!Begin(call, status, handle.sessionId.guid, statement))
    {
        return nullptr;
    }
    std::shared_ptr<Session> session = m_state.FindSession(handle);
    if (!session)
    {
        status = InvalidSessionStatus(handle.sessionId.guid);
        return nullptr;
    }
    session->lastTouchedMs.store(SteadyMilliseconds());
    return session;
}

std::shared_ptr<Operation> ServiceHandler::OperationOf(const char* call, hive::TStatus& status,
                                                       const hive::TOperationHandle& handle, const char* closedMessage)
{
    std::shared_ptr<Operation> op = m_state.FindOperation(handle);
    if (!Begin(call, status, op ? op->sessionId : ""))
    {
        return nullptr;
    }
    if (!op)
    {
        status = closedMessage && m_state.WasClosed(handle) ? ErrorStatus("", 0, closedMessage)
                                                            : InvalidOperationStatus(handle.operationId.guid);
        return nullptr;
    }
    m_state.TouchSession(op->sessionId);
    return op;
}

namespace {

// The knob of empty pages: an empty page that says more rows follow, in the
// form of the operation's writer.
bool ServeEmptyPage(Operation& op, const FetchOptions& fetch, hive::TFetchResultsResp& resp)
{
    if (0 == fetch.emptyPages || (fetch.emptyPages > 0 && op.emptyPagesServed >= fetch.emptyPages))
    {
        return false;
    }
    ++op.emptyPagesServed;
    hive::TRowSet set;
    set.startRowOffset = static_cast<std::int64_t>(op.nextRow);
    op.writer->Write(op.result, op.types, 0, 0, set);
    resp.__set_results(set);
    resp.__set_hasMoreRows(true);
    return true;
}

// Moves the operation's window of rows so that it begins at start, or at the
// result's end when that comes first, and holds count rows and one more where
// the result has them: the one past the page tells whether more follow. A
// start before the window runs the statement again from its first row.
// Answers the row the window now begins with.
std::size_t MoveWindow(Operation& op, std::size_t start, std::size_t count)
{
    ResultTable& result = op.result;
    if (!result.rest)
    {
        return std::min(start, result.rows.size());
    }
    RowStream& rest = *result.rest;
    if (start < op.windowStart)
    {
        result.rows.clear();
        rest.Restart();
        op.windowStart = 0;
    }
    const std::size_t held = start - op.windowStart;
    // The rows passed go back to the stream, which fills their cells again.
    if (held >= result.rows.size())
    {
        const std::size_t passed = held - result.rows.size();
        rest.GiveBack(result.rows, result.rows.size());
        rest.Skip(passed);
        op.windowStart = rest.Position();
    }
    else
    {
        rest.GiveBack(result.rows, held);
        op.windowStart = start;
    }
    if (result.rows.size() <= count)
    {
        rest.Read(count + 1 - result.rows.size(), result.rows);
    }
    return op.windowStart;
}

// Hive's refusal of an orientation its result sets do not take.
hive::TStatus UnsupportedFetchType(hive::TFetchOrientation::type orientation)
{
    const auto found = hive::_TFetchOrientation_VALUES_TO_NAMES.find(orientation);
    const std::string name =
        found == hive::_TFetchOrientation_VALUES_TO_NAMES.end() ? std::to_string(orientation) : found->second;
    return ErrorStatus("HY106", 0, "The fetch type " + name + " is not supported for this resultset");
}

// A page of an operation's result into a fetch reply, from startRowOffset
// when it is not negative; an error status when the operation cannot be
// fetched from.
void FetchPage(Operation& op, const ServerOptions& options, hive::TFetchOrientation::type orientation,
               std::int64_t maxRows, std::int64_t startRowOffset, hive::TFetchResultsResp& resp)
{
    const ServerProfile& profile = options.profile;
    const TOperationState::type state = op.CurrentState();
    if (state != TOperationState::FINISHED_STATE)
    {
        resp.status = ErrorStatus("HY010", 0, "Expected state FINISHED, but found " + StateName(state));
        return;
    }
    if (ServeEmptyPage(op, options.fetch, resp))
    {
        return;
    }
    // Spark's page loop runs while fewer than maxRows rows are in it: none
    // for maxRows 0 or less.
    const auto count = static_cast<std::size_t>(std::max<std::int64_t>(maxRows, 0));
    std::size_t start = 0;
    switch (orientation)
    {
    case hive::TFetchOrientation::FETCH_NEXT:
        start = startRowOffset >= 0 ? static_cast<std::size_t>(startRowOffset) : op.nextRow;
        break;
    case hive::TFetchOrientation::FETCH_FIRST:
        if (options.fetch.refuseFetchFirst)
        {
            resp.status = UnsupportedFetchType(orientation);
            return;
        }
        start = 0;
        break;
    case hive::TFetchOrientation::FETCH_PRIOR:
        if (profile.supportsFetchPrior)
        {
            start = op.lastFetchStart > count ? op.lastFetchStart - count : 0;
            break;
        }
        [[fallthrough]];
    default:
        resp.status = UnsupportedFetchType(orientation);
        return;
    }
    start = MoveWindow(op, start, count);
    const std::size_t first = start - op.windowStart;
    const std::size_t held = op.result.rows.size();
    const std::size_t last = std::min(held, first + std::min(count, held));
    hive::TRowSet set;
    // Hive makes each page of a statement anew, at offset 0.
    const bool offsetAtZero = profile.statementOffsetsAtZero && op.type == hive::TOperationType::EXECUTE_STATEMENT;
    set.startRowOffset = offsetAtZero ? 0 : static_cast<std::int64_t>(start);
    set.startRowOffset += options.fetch.startRowOffsetShift;
    op.writer->Write(op.result, op.types, first, last, set);
    // Moved, not set: the setter would copy the page.
    resp.results = std::move(set);
    resp.__isset.results = true;
    // Hive's FetchResults, which Spark's copy keeps, says no more rows on
    // every page: its clients page until a page comes back empty.
    resp.__set_hasMoreRows(ServesExtensions(profile) && (last < held || (op.result.rest && !op.result.rest->AtEnd())));
    op.lastFetchStart = start;
    op.nextRow = start + (last - first);
}

// Direct results: the status, and when the operation is finished its
// metadata and first page; an operation whose rows all came with them, or
// that failed, is closed and says so.
void FillDirectResults(ServiceState& state, const std::shared_ptr<Operation>& op,
                       const hive::TSparkGetDirectResults& request, hive::TSparkDirectResults& direct)
{
    std::lock_guard<std::mutex> lock(op->mutex);
    direct.__isset.operationStatus = true;
    StatusOf(*op, direct.operationStatus);
    const TOperationState::type current = op->CurrentState();
    bool complete = current == TOperationState::ERROR_STATE;
    if (current == TOperationState::FINISHED_STATE)
    {
        direct.__isset.resultSetMetadata = true;
        MetadataOf(*op, state.Options().profile, direct.resultSetMetadata);
        direct.__isset.resultSet = true;
        FetchPage(*op, state.Options(), hive::TFetchOrientation::FETCH_NEXT, request.maxRows, -1, direct.resultSet);
        complete = !direct.resultSet.hasMoreRows;
    }
    if (complete)
    {
        direct.__isset.closeOperation = true;
        state.CloseOperation(op->id);
    }
}

// A LIMIT 0 form reports the schema its query does, as Spark's does: SQLite
// names and types the columns of a query read through a parenthesised one
// its own way (affinities for expressions, "id:1" for a repeated name), and
// an expression's type shows only in its values, which an empty result has
// none of. The query's own first rows tell them, as they tell its run.
void TypeEmptyExpressions(SessionDatabase& db, const std::string& statement, ResultTable& result)
{
    if (!result.rows.empty())
    {
        return;
    }
    const std::optional<std::string> query = LimitZeroQuery(statement);
    if (!query)
    {
        return;
    }
    std::optional<ResultTable> probe;
    try
    {
        // As many rows as the execution types its columns by.
        probe = db.RunQuery(*query, kStreamWindowRows);
    }
    catch (const SqlError&)
    {
        return;
    }
    if (!probe || probe->columns.size() != result.columns.size())
    {
        return;
    }
    for (std::size_t c = 0; c < result.columns.size(); ++c)
    {
        result.columns[c].name = probe->columns[c].name;
        result.columns[c].declaredType = ColumnType(*probe, c).name;
    }
}

// How long an asynchronous ExecuteStatement waits for its statement before
// it answers: a short statement is answered finished, as a real server's
// brief wait does, and a long one RUNNING_STATE.
constexpr int kExecuteReplyWaitMs = 500;
// How long a poll of a running statement waits for it before it answers
// RUNNING_STATE, as HiveServer2's long polling does: a client that polls
// without a pause does not spin.
constexpr int kStatusWaitMs = 100;
// How long a cancel or close waits for a running statement to stop: SQLite
// stops within microseconds of an interrupt.
constexpr int kStopWaitMs = 10000;

// Keeps a statement whose work is done running for --hold-running, or
// until it is cancelled.
void HoldRunning(const ServiceState& state, const std::atomic<bool>* cancelled)
{
    const std::int64_t holdMs = state.Options().holdRunningMs;
    if (holdMs <= 0)
    {
        return;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(holdMs);
    while (std::chrono::steady_clock::now() < end && !(cancelled && cancelled->load()))
    {
        std::this_thread::sleep_until(std::min(end, std::chrono::steady_clock::now() + std::chrono::microseconds(200)));
    }
}

std::optional<hive::TStatus> MarkerFailure(const std::string& statement)
{
    if (!HasParameterMarker(statement))
    {
        return std::nullopt;
    }
    return ErrorStatus("42601", 0,
                       "org.apache.spark.sql.catalyst.parser.ParseException: [PARSE_SYNTAX_ERROR] Syntax error "
                       "at or near '?'");
}

// What one statement ran to: its result or its failure; cancelled when it
// gave up because it was asked to.
struct StatementOutcome
{
    ResultTable result;
    std::optional<hive::TStatus> failure;
    bool cancelled = false;
};

// Whether a table of that name is there already, so that a CREATE
// TEMPORARY TABLE IF NOT EXISTS makes none and the session owns nothing.
bool TableExists(SessionDatabase& db, const std::pair<std::string, std::string>& table)
{
    try
    {
        return db.IsOthersTemporaryTable(table.first, table.second) ||
               !TablesNamed(db, SchemaRegistry::Normalize(table.first), table.second).empty();
    }
    catch (const SqlError&)
    {
        return false; // no such schema: the statement itself says so
    }
}

const char* const kQueryTimeoutKey = "spark.sql.thriftServer.queryTimeout";

// The session's query time-out in milliseconds, else the server's; 0 for
// none.
std::int64_t QueryTimeoutOf(const Session& session, const ServerOptions& options)
{
    const auto set = session.conf.find(kQueryTimeoutKey);
    if (set == session.conf.end())
    {
        return options.queryTimeoutMs;
    }
    try
    {
        return DurationMilliseconds(set->second, kQueryTimeoutKey);
    }
    catch (const std::invalid_argument&)
    {
        return options.queryTimeoutMs;
    }
}

// Ends the operation's statement once it has run for the time, as Spark's
// time-out task cancels it into TIMEDOUT_STATE.
void WatchQueryTimeout(ServiceState& state, const std::shared_ptr<Operation>& op, std::int64_t milliseconds)
{
    const int wait = static_cast<int>(std::min<std::int64_t>(milliseconds, std::numeric_limits<int>::max()));
    state.RunInBackground([&state, op, wait] {
        if (!ServiceState::WaitUntilStopped(*op, wait))
        {
            op->timedOut.store(true);
            state.CancelRunning(*op);
        }
    });
}

// Runs one statement text in the session, under the session's lock; a
// cancel flag makes it stoppable, and an operation given is watched for the
// session's query time-out from the moment its statement starts.
StatementOutcome RunStatement(ServiceState& state, Session& session, const std::string& statement,
                              const std::atomic<bool>* cancelled, const std::shared_ptr<Operation>& timed = nullptr)
{
    StatementOutcome outcome;
    try
    {
        std::lock_guard<std::mutex> lock(session.mutex);
        const ServerOptions& options = state.Options();
        if (const std::int64_t timeout = timed ? QueryTimeoutOf(session, options) : 0; timeout > 0)
        {
            WatchQueryTimeout(state, timed, timeout);
        }
        SessionContext context{*session.db, state.Schemas(), session.conf, options.profile, session.scope};
        context.knobs = &options.catalog;
        context.options = &options;
        std::optional<ResultTable> command = RunCommand(statement, context);
        // The text SQLite ran: a LIMIT 0 form's query is probed as it is.
        std::string ran = statement;
        if (command)
        {
            outcome.result = std::move(*command);
        }
        else
        {
            const std::string unqualified =
                session.scope.catalogsOn ? WithoutOwnCatalog(statement, session.scope.catalogName) : statement;
            const std::string within = KeepViewWithinItsSchema(unqualified, session.db->CurrentSchema());
            const std::string shimmed = KeepTextAffinity(ToSqliteStatement(
                QualifyCreateTableAsSelect(WithoutHiveTableClauses(within), session.db->CurrentSchema()),
                options.sqliteIntegerDivision ? Division::Sqlite : Division::Spark));
            // SQLite's own test corpus expects SQLite's arithmetic.
            const std::string sqlite = options.sqliteIntegerDivision
                                           ? shimmed
                                           : session.db->WithTypedCalls(session.db->WithExactDecimals(shimmed));
            const auto temporary = TemporaryTableMade(unqualified, session.db->CurrentSchema());
            const bool existed = temporary && TableExists(*session.db, *temporary);
            outcome.result = session.db->Run(sqlite, cancelled, kStreamWindowRows);
            ran = sqlite;
            if (temporary && !existed)
            {
                session.db->KeepAsTemporary(temporary->first, temporary->second);
            }
        }
        TypeEmptyExpressions(*session.db, ran, outcome.result);
    }
    catch (const SqlError& error)
    {
        outcome.cancelled = cancelled && cancelled->load() && error.Code() == SQLITE_INTERRUPT;
        outcome.failure = StatementFailure(RefusalOf(error), state.Options().profile);
    }
    return outcome;
}

// Puts what the statement ran to into its operation, which from then on
// answers its final state (after the knob's RUNNING polls for an
// asynchronous one).
void Settle(ServiceState& state, Operation& op, StatementOutcome outcome, std::int32_t protocol,
            const hive::TExecuteStatementReq& req, bool async)
{
    const ServerOptions& options = state.Options();
    {
        std::lock_guard<std::mutex> lock(op.mutex);
        op.result = std::move(outcome.result);
        for (std::size_t c = 0; c < op.result.columns.size(); ++c)
        {
            op.types.push_back(ColumnType(op.result, c));
        }
        op.writer = ChooseRowSetWriter(protocol, &req, op.types, options);
        op.pollsLeft = async ? options.runningPolls : 0;
        op.state = async ? static_cast<TOperationState::type>(options.finalState) : TOperationState::FINISHED_STATE;
        if (outcome.failure)
        {
            op.state = TOperationState::ERROR_STATE;
            op.sqlState = outcome.failure->sqlState;
            op.errorCode = outcome.failure->errorCode;
            op.errorMessage = outcome.failure->errorMessage;
        }
        if (outcome.cancelled || op.cancelRequested.load())
        {
            // Cancelled before or while it ran: no RUNNING polls follow.
            // A statement ended by the query time-out carries no error, as
            // Spark's does not.
            op.pollsLeft = 0;
            op.state = op.timedOut.load() ? TOperationState::TIMEDOUT_STATE : TOperationState::CANCELED_STATE;
        }
        op.running = false;
        op.lastTouchedMs = SteadyMilliseconds();
        state.RecordOperationState(op);
    }
    op.stopped.notify_all();
}

} // namespace

void ServiceHandler::OpenSession(hive::TOpenSessionResp& resp, const hive::TOpenSessionReq& req)
{
    const ServerOptions& options = m_state.Options();
    const ServerProfile& profile = options.profile;
    // An unset version reads as the IDL's default: V10 in Hive's IDL, the
    // newest version in the extension protocol's.
    const std::int64_t unset = ServesExtensions(profile)
                                   ? profile.highestProtocol
                                   : static_cast<std::int32_t>(TProtocolVersion::HIVE_CLI_SERVICE_PROTOCOL_V10);
    const std::int64_t offered = req.__isset.client_protocol_i64 ? req.client_protocol_i64
                                 : req.__isset.client_protocol   ? static_cast<std::int64_t>(req.client_protocol)
                                                                 : unset;
    const auto granted = 0 != options.grantedProtocol
                             ? options.grantedProtocol
                             : static_cast<std::int32_t>(std::clamp<std::int64_t>(offered, 0, profile.highestProtocol));
    resp.serverProtocolVersion = static_cast<TProtocolVersion::type>(granted);
    if (!Begin("OpenSession", resp.status, ""))
    {
        return;
    }
    std::string schema = "default";
    std::map<std::string, std::string> conf;
    for (const auto& entry : req.configuration)
    {
        std::string key = entry.first;
        if (key == "use:database")
        {
            schema = entry.second;
            continue;
        }
        for (const char* prefix : {"set:", "hiveconf:", "hivevar:"})
        {
            if (key.rfind(prefix, 0) == 0)
            {
                key = key.substr(std::char_traits<char>::length(prefix));
            }
        }
        conf[key] = entry.second;
    }
    const CatalogScope scope{options.serverCatalogs && req.__isset.canUseMultipleCatalogs && req.canUseMultipleCatalogs,
                             options.catalogName, NamesIntervalsAsAnsi(options.profile)};
    if (req.__isset.initialNamespace)
    {
        const hive::TNamespace& ns = req.initialNamespace;
        if (ns.__isset.schemaName && !ns.schemaName.empty())
        {
            schema = ns.schemaName;
        }
        if (scope.catalogsOn && ns.__isset.catalogName && !ns.catalogName.empty() &&
            SchemaRegistry::Normalize(ns.catalogName) != SchemaRegistry::Normalize(scope.catalogName))
        {
            resp.status = AnalysisError("Catalog '" + ns.catalogName + "' not found");
            return;
        }
    }
    if (!m_state.Schemas().Has(schema))
    {
        resp.status = RefusalOf(SqlError("Database '" + schema + "' not found", SQLITE_ERROR));
        return;
    }
    std::shared_ptr<Session> session = m_state.OpenSession(granted, schema, req.username, scope, std::move(conf));
    m_state.SetCallSession(m_recordIndex, Hex(session->id));
    if (m_connection && m_state.TiesSessions())
    {
        m_connection->openedSessions.push_back(session->id);
    }
    hive::TSessionHandle handle;
    handle.sessionId.guid = session->id;
    handle.sessionId.secret = session->secret;
    if (granted >= TProtocolVersion::SPARK_CLI_SERVICE_PROTOCOL_V1)
    {
        handle.__set_serverProtocolVersion(static_cast<TProtocolVersion::type>(granted));
    }
    resp.__set_sessionHandle(handle);
    if (req.__isset.getInfos)
    {
        resp.__isset.getInfos = true;
        for (const auto type : req.getInfos)
        {
            resp.getInfos.push_back(InfoValueOf(type, *session, profile).value_or(hive::TGetInfoValue()));
        }
    }
    if (granted >= TProtocolVersion::SPARK_CLI_SERVICE_PROTOCOL_V1 || req.__isset.initialNamespace)
    {
        hive::TNamespace ns;
        if (scope.catalogsOn)
        {
            ns.__set_catalogName(scope.catalogName);
        }
        ns.__set_schemaName(SchemaRegistry::Normalize(schema));
        resp.__set_initialNamespace(ns);
    }
    if (req.__isset.canUseMultipleCatalogs)
    {
        resp.__set_canUseMultipleCatalogs(scope.catalogsOn);
    }
}

void ServiceHandler::CloseSession(hive::TCloseSessionResp& resp, const hive::TCloseSessionReq& req)
{
    if (Begin("CloseSession", resp.status, req.sessionHandle.sessionId.guid) &&
        (!m_state.FindSession(req.sessionHandle) || !m_state.CloseSession(req.sessionHandle.sessionId.guid)))
    {
        resp.status = UnknownSessionClosed();
    }
}

void ServiceHandler::GetInfo(hive::TGetInfoResp& resp, const hive::TGetInfoReq& req)
{
    std::shared_ptr<Session> session = SessionOf("GetInfo", resp.status, req.sessionHandle);
    m_state.SetCallInfoType(m_recordIndex, req.infoType);
    if (!session)
    {
        return;
    }
    if (auto value = InfoValueOf(req.infoType, *session, m_state.Options().profile))
    {
        resp.infoValue = *value;
        return;
    }
    resp.status = ErrorStatus("HY000", 0, "Unrecognized GetInfoType value: " + std::to_string(req.infoType));
}

void ServiceHandler::Compile(hive::TCompileResp& resp, const hive::TCompileReq& req)
{
    if (SessionOf("Compile", resp.status, req.sessionHandle, req.statement))
    {
        resp.status = ErrorStatus("HY000", 0, "Compile is not served by this server");
    }
}

void ServiceHandler::ExecuteStatement(hive::TExecuteStatementResp& resp, const hive::TExecuteStatementReq& req)
{
    std::shared_ptr<Session> session = SessionOf("ExecuteStatement", resp.status, req.sessionHandle, req.statement);
    if (!session)
    {
        return;
    }
    const bool async = req.__isset.runAsync && req.runAsync;
    std::optional<hive::TStatus> failure = MarkerFailure(req.statement);
    if (failure)
    {
        failure = StatementFailure(*failure, m_state.Options().profile);
    }
    std::shared_ptr<Operation> op;
    if (!async)
    {
        StatementOutcome outcome = failure ? StatementOutcome{ResultTable(), failure, false}
                                           : RunStatement(m_state, *session, req.statement, nullptr);
        HoldRunning(m_state, nullptr);
        if (outcome.failure)
        {
            resp.status = *outcome.failure;
            return;
        }
        op = m_state.AddOperation(*session, hive::TOperationType::EXECUTE_STATEMENT, req.statement);
        Settle(m_state, *op, std::move(outcome), session->protocol, req, false);
    }
    else
    {
        op = m_state.AddOperation(*session, hive::TOperationType::EXECUTE_STATEMENT, req.statement, true);
        if (failure)
        {
            Settle(m_state, *op, StatementOutcome{ResultTable(), failure, false}, session->protocol, req, true);
        }
        else
        {
            StartInBackground(session, op, req);
            ServiceState::WaitUntilStopped(*op, kExecuteReplyWaitMs);
        }
    }
    {
        std::lock_guard<std::mutex> lock(op->mutex);
        resp.__set_operationHandle(HandleOf(*op));
    }
    if (req.__isset.getDirectResults && m_state.Options().directResults)
    {
        resp.__isset.directResults = true;
        FillDirectResults(m_state, op, req.getDirectResults, resp.directResults);
    }
}

void ServiceHandler::StartInBackground(const std::shared_ptr<Session>& session, const std::shared_ptr<Operation>& op,
                                       const hive::TExecuteStatementReq& req)
{
    {
        std::lock_guard<std::mutex> lock(op->mutex);
        op->running = true;
    }
    // The worker keeps the session, the operation and the request for as
    // long as the statement runs, whatever the connection does meanwhile.
    m_state.RunInBackground([&state = m_state, session, op, req] {
        StatementOutcome outcome = RunStatement(state, *session, req.statement, &op->cancelRequested, op);
        HoldRunning(state, &op->cancelRequested);
        Settle(state, *op, std::move(outcome), session->protocol, req, true);
    });
}

template <class Resp, class Req, class Produce>
void ServiceHandler::ServeCatalog(const char* call, Resp& resp, const Req& req, hive::TOperationType::type type,
                                  Produce produce)
{
    std::shared_ptr<Session> session = SessionOf(call, resp.status, req.sessionHandle);
    if (!session)
    {
        return;
    }
    ResultTable result;
    try
    {
        std::lock_guard<std::mutex> lock(session->mutex);
        result = produce(*session);
    }
    catch (const SqlError& error)
    {
        resp.status = CatalogFailure(error, type, m_state.Options().profile);
        return;
    }
    std::shared_ptr<Operation> op = m_state.AddOperation(*session, type, call);
    {
        std::lock_guard<std::mutex> lock(op->mutex);
        op->result = std::move(result);
        for (std::size_t c = 0; c < op->result.columns.size(); ++c)
        {
            op->types.push_back(ColumnType(op->result, c));
        }
        op->writer = ChooseRowSetWriter(session->protocol, nullptr, op->types, m_state.Options());
        m_state.RecordOperationState(*op);
        resp.__set_operationHandle(HandleOf(*op));
    }
    if (req.__isset.getDirectResults)
    {
        resp.__isset.directResults = true;
        FillDirectResults(m_state, op, req.getDirectResults, resp.directResults);
    }
}

void ServiceHandler::GetTypeInfo(hive::TGetTypeInfoResp& resp, const hive::TGetTypeInfoReq& req)
{
    ServeCatalog("GetTypeInfo", resp, req, hive::TOperationType::GET_TYPE_INFO,
                 [](Session&) { return TypeInfoResult(); });
}

void ServiceHandler::GetCatalogs(hive::TGetCatalogsResp& resp, const hive::TGetCatalogsReq& req)
{
    ServeCatalog("GetCatalogs", resp, req, hive::TOperationType::GET_CATALOGS,
                 [](Session& session) { return CatalogsResult(session.scope); });
}

void ServiceHandler::GetSchemas(hive::TGetSchemasResp& resp, const hive::TGetSchemasReq& req)
{
    const TableFilter filter{Optional(req.__isset.catalogName, req.catalogName),
                             Optional(req.__isset.schemaName, req.schemaName), std::nullopt};
    ServeCatalog("GetSchemas", resp, req, hive::TOperationType::GET_SCHEMAS,
                 [&](Session& session) { return SchemasResult(session.scope, m_state.Schemas(), filter); });
}

void ServiceHandler::GetTables(hive::TGetTablesResp& resp, const hive::TGetTablesReq& req)
{
    const TableFilter filter{Optional(req.__isset.catalogName, req.catalogName),
                             Optional(req.__isset.schemaName, req.schemaName),
                             Optional(req.__isset.tableName, req.tableName)};
    const auto types = req.__isset.tableTypes ? std::optional<std::vector<std::string>>(req.tableTypes) : std::nullopt;
    ServeCatalog("GetTables", resp, req, hive::TOperationType::GET_TABLES, [&](Session& session) {
        ResultTable tables = TablesResult(session.scope, *session.db, m_state.Schemas(), filter, types);
        ShapeTablesResult(tables, m_state.Options().catalog, session.scope, filter);
        return tables;
    });
}

void ServiceHandler::GetTableTypes(hive::TGetTableTypesResp& resp, const hive::TGetTableTypesReq& req)
{
    ServeCatalog("GetTableTypes", resp, req, hive::TOperationType::GET_TABLE_TYPES,
                 [](Session&) { return TableTypesResult(); });
}

void ServiceHandler::GetColumns(hive::TGetColumnsResp& resp, const hive::TGetColumnsReq& req)
{
    const TableFilter filter{Optional(req.__isset.catalogName, req.catalogName),
                             Optional(req.__isset.schemaName, req.schemaName),
                             Optional(req.__isset.tableName, req.tableName)};
    const Pattern column = Optional(req.__isset.columnName, req.columnName);
    ServeCatalog("GetColumns", resp, req, hive::TOperationType::GET_COLUMNS, [&](Session& session) {
        ResultTable columns = ColumnsResult(session.scope, *session.db, m_state.Schemas(), filter, column);
        ShapeColumnsResult(columns, m_state.Options().catalog, session.scope, filter, column);
        return columns;
    });
}

void ServiceHandler::GetFunctions(hive::TGetFunctionsResp& resp, const hive::TGetFunctionsReq& req)
{
    const TableFilter filter{Optional(req.__isset.catalogName, req.catalogName),
                             Optional(req.__isset.schemaName, req.schemaName), std::nullopt};
    const Pattern function = req.functionName.empty() ? std::nullopt : Pattern(req.functionName);
    ServeCatalog("GetFunctions", resp, req, hive::TOperationType::GET_FUNCTIONS,
                 [&](Session& session) { return FunctionsResult(session.scope, *session.db, filter, function); });
}

void ServiceHandler::GetPrimaryKeys(hive::TGetPrimaryKeysResp& resp, const hive::TGetPrimaryKeysReq& req)
{
    const TableFilter table{Optional(req.__isset.catalogName, req.catalogName),
                            Optional(req.__isset.schemaName, req.schemaName),
                            Optional(req.__isset.tableName, req.tableName)};
    ServeCatalog("GetPrimaryKeys", resp, req, hive::TOperationType::UNKNOWN, [&](Session& session) {
        return PrimaryKeysResult(session.scope, *session.db, m_state.Schemas(), table);
    });
    RunLikeAStatement(req.__isset.runAsync && req.runAsync, resp);
}

template <class Resp>
void ServiceHandler::RunLikeAStatement(bool async, const Resp& resp)
{
    // A key call asked to run asynchronously answers RUNNING_STATE to as
    // many polls as a statement does, then the same final state.
    std::shared_ptr<Operation> op =
        resp.__isset.operationHandle ? m_state.FindOperation(resp.operationHandle) : nullptr;
    if (async && op)
    {
        std::lock_guard<std::mutex> lock(op->mutex);
        op->pollsLeft = m_state.Options().runningPolls;
        op->state = static_cast<TOperationState::type>(m_state.Options().finalState);
        m_state.RecordOperationState(*op);
    }
}

void ServiceHandler::GetCrossReference(hive::TGetCrossReferenceResp& resp, const hive::TGetCrossReferenceReq& req)
{
    const TableFilter parent{Optional(req.__isset.parentCatalogName, req.parentCatalogName),
                             Optional(req.__isset.parentSchemaName, req.parentSchemaName),
                             Optional(req.__isset.parentTableName, req.parentTableName)};
    const TableFilter foreign{Optional(req.__isset.foreignCatalogName, req.foreignCatalogName),
                              Optional(req.__isset.foreignSchemaName, req.foreignSchemaName),
                              Optional(req.__isset.foreignTableName, req.foreignTableName)};
    ServeCatalog("GetCrossReference", resp, req, hive::TOperationType::UNKNOWN, [&](Session& session) {
        return CrossReferenceResult(session.scope, *session.db, m_state.Schemas(), parent, foreign);
    });
    RunLikeAStatement(req.__isset.runAsync && req.runAsync, resp);
}

void ServiceHandler::GetOperationStatus(hive::TGetOperationStatusResp& resp, const hive::TGetOperationStatusReq& req)
{
    if (std::shared_ptr<Operation> op = OperationOf("GetOperationStatus", resp.status, req.operationHandle))
    {
        ServiceState::WaitUntilStopped(*op, kStatusWaitMs);
        std::lock_guard<std::mutex> lock(op->mutex);
        StatusOf(*op, resp);
        if (!op->running)
        {
            op->pollsLeft = std::max(0, op->pollsLeft - 1);
        }
    }
}

void ServiceHandler::CancelOperation(hive::TCancelOperationResp& resp, const hive::TCancelOperationReq& req)
{
    std::shared_ptr<Operation> op = OperationOf("CancelOperation", resp.status, req.operationHandle);
    if (!op)
    {
        return;
    }
    // A running statement is stopped and answered for once it stopped, so
    // that the next poll sees CANCELED_STATE.
    if (m_state.CancelRunning(*op) && !ServiceState::WaitUntilStopped(*op, kStopWaitMs))
    {
        resp.status = ErrorStatus(
            "HY000", 0, "The statement did not stop within " + std::to_string(kStopWaitMs) + " ms of its cancel");
        return;
    }
    std::lock_guard<std::mutex> lock(op->mutex);
    if (!IsTerminal(op->CurrentState()))
    {
        op->pollsLeft = 0;
        op->state = TOperationState::CANCELED_STATE;
        op->lastTouchedMs = SteadyMilliseconds();
        m_state.RecordOperationState(*op);
    }
}

void ServiceHandler::CloseOperation(hive::TCloseOperationResp& resp, const hive::TCloseOperationReq& req)
{
    std::shared_ptr<Operation> op = OperationOf("CloseOperation", resp.status, req.operationHandle,
                                                // Spark's operation manager words a second close so.
                                                "Operation does not exist!");
    if (!op)
    {
        return;
    }
    // Closing a running statement cancels it, as Hive does.
    if (m_state.CancelRunning(*op))
    {
        ServiceState::WaitUntilStopped(*op, kStopWaitMs);
    }
    m_state.CloseOperation(op->id);
}

void ServiceHandler::CloseImpalaOperation(hive::TCloseImpalaOperationResp& resp,
                                          const hive::TCloseImpalaOperationReq& req)
{
    if (std::shared_ptr<Operation> op = OperationOf("CloseImpalaOperation", resp.status, req.operationHandle))
    {
        std::lock_guard<std::mutex> lock(op->mutex);
        if (!op->result.hasResultSet)
        {
            hive::TDmlResult dml;
            dml.rowsModified[""] = op->result.modifiedRows;
            resp.__set_dmlResult(dml);
        }
        m_state.CloseOperation(op->id);
    }
}

void ServiceHandler::GetResultSetMetadata(hive::TGetResultSetMetadataResp& resp,
                                          const hive::TGetResultSetMetadataReq& req)
{
    if (std::shared_ptr<Operation> op = OperationOf("GetResultSetMetadata", resp.status, req.operationHandle))
    {
        std::lock_guard<std::mutex> lock(op->mutex);
        if (op->running)
        {
            resp.status = ErrorStatus("HY010", 0, "Expected state FINISHED, but found RUNNING_STATE");
            return;
        }
        op->lastTouchedMs = SteadyMilliseconds();
        MetadataOf(*op, m_state.Options().profile, resp);
    }
}

void ServiceHandler::FetchResults(hive::TFetchResultsResp& resp, const hive::TFetchResultsReq& req)
{
    std::shared_ptr<Operation> op = OperationOf("FetchResults", resp.status, req.operationHandle);
    if (!op)
    {
        return;
    }
    std::lock_guard<std::mutex> lock(op->mutex);
    op->lastTouchedMs = SteadyMilliseconds();
    if (req.__isset.fetchType && req.fetchType != 0)
    {
        // The operation's log: this server keeps none.
        hive::TRowSet empty;
        empty.startRowOffset = 0;
        resp.__set_results(empty);
        resp.__set_hasMoreRows(false);
        return;
    }
    const std::int64_t start = req.__isset.startRowOffset ? req.startRowOffset : -1;
    try
    {
        FetchPage(*op, m_state.Options(), req.orientation, req.maxRows, start, resp);
    }
    catch (const SqlError& error)
    {
        // A streamed result that cannot go on at the asked row fails the
        // fetch rather than answering other rows.
        resp.status = RefusalOf(error);
    }
}

void ServiceHandler::GetDelegationToken(hive::TGetDelegationTokenResp& resp, const hive::TGetDelegationTokenReq& req)
{
    if (SessionOf("GetDelegationToken", resp.status, req.sessionHandle))
    {
        resp.status = ErrorStatus("HY000", 0, "Delegation tokens are not served by this server");
    }
}

void ServiceHandler::CancelDelegationToken(hive::TCancelDelegationTokenResp& resp,
                                           const hive::TCancelDelegationTokenReq& req)
{
    if (SessionOf("CancelDelegationToken", resp.status, req.sessionHandle))
    {
        resp.status = ErrorStatus("HY000", 0, "Delegation tokens are not served by this server");
    }
}

void ServiceHandler::RenewDelegationToken(hive::TRenewDelegationTokenResp& resp,
                                          const hive::TRenewDelegationTokenReq& req)
{
    if (SessionOf("RenewDelegationToken", resp.status, req.sessionHandle))
    {
        resp.status = ErrorStatus("HY000", 0, "Delegation tokens are not served by this server");
    }
}

void ServiceHandler::GetQueryId(hive::TGetQueryIdResp& resp, const hive::TGetQueryIdReq& req)
{
    // The reply has no status: a refusal is an exception reply.
    hive::TStatus status;
    std::shared_ptr<Operation> op = OperationOf("GetQueryId", status, req.operationHandle);
    if (status.statusCode != TStatusCode::SUCCESS_STATUS)
    {
        throw TApplicationException(status.errorMessage);
    }
    resp.queryId = Hex(op->id);
}

void ServiceHandler::SetClientInfo(hive::TSetClientInfoResp& resp, const hive::TSetClientInfoReq& req)
{
    SessionOf("SetClientInfo", resp.status, req.sessionHandle);
}

void ServiceHandler::GetLog(hive::TGetLogResp& resp, const hive::TGetLogReq& req)
{
    // This server keeps no operation logs: an operation's log is empty.
    OperationOf("GetLog", resp.status, req.operationHandle);
}

} // namespace FerrowTestServer
