// A HiveServer2 client for tests of the test server: the generated client
// over Thrift's own socket, buffered transport and binary protocol, with
// helpers that read row sets back as text.
#pragma once

#include <TestServer/HS2Server.h>

#include <thrift-generated/TCLIService.h>
#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/transport/TBufferTransports.h>
#include <thrift/transport/TSocket.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace FerrowTestServerTesting {

namespace hive = apache::hive::service::cli::thrift;
using apache::thrift::protocol::TBinaryProtocol;
using apache::thrift::transport::TBufferedTransport;
using apache::thrift::transport::TSocket;

// Both versions are kept as plain integers because OpenSession takes an integer, which also lets a
// test ask for a number that the enum does not name.
constexpr std::int32_t kSparkV6 = hive::TProtocolVersion::SPARK_CLI_SERVICE_PROTOCOL_V6;
constexpr std::int32_t kHiveV5 = hive::TProtocolVersion::HIVE_CLI_SERVICE_PROTOCOL_V5;

// One client on one connection, whose helpers each fill a request, block until the reply is there
// and return it. A refusal by the server comes back as a status in the reply, while a broken
// connection surfaces as a Thrift exception.
class Connection
{
public:
    explicit Connection(int port)
        : Connection(std::make_shared<TBufferedTransport>(std::make_shared<TSocket>("127.0.0.1", port)))
    {
    }
    // Over a transport of the test's choice, opened here.
    explicit Connection(std::shared_ptr<apache::thrift::transport::TTransport> transport)
        : m_transport(std::move(transport)), m_protocol(std::make_shared<TBinaryProtocol>(m_transport)),
          client(m_protocol)
    {
        // Building a TSocket does not connect yet; this call does. If it throws, the constructor
        // has not finished, so the destructor does not run.
        m_transport->open();
    }
    // Only the transport is closed here. No CloseSession or CloseOperation is sent, so a test that
    // wants those calls has to make them itself.
    ~Connection() { m_transport->close(); }

    // Shares the protocol object, so whatever a caller writes or reads through it travels over the
    // same connection as the client's own calls and must not be mixed into a call in progress.
    std::shared_ptr<TBinaryProtocol> Protocol() const { return m_protocol; }

    hive::TOpenSessionResp OpenSession(std::optional<std::int32_t> protocol = std::nullopt,
                                       const std::map<std::string, std::string>& configuration = {})
    {
        hive::TOpenSessionReq request;
        // The flag is assigned for both outcomes, so nullopt leaves the field marked as unset
        // whatever default the struct starts with. The 0 on the next line is then only a filler.
        request.__isset.client_protocol = protocol.has_value();
        request.client_protocol = static_cast<hive::TProtocolVersion::type>(protocol.value_or(0));
        if (!configuration.empty())
        {
            // The generated setter stores the map and marks it as present. An empty map skips it,
            // so a request with a present but empty configuration cannot be made here.
            request.__set_configuration(configuration);
        }
        hive::TOpenSessionResp reply;
        client.OpenSession(reply, request);
        return reply;
    }

    hive::TSessionHandle Session(std::optional<std::int32_t> protocol = std::nullopt)
    {
        const hive::TOpenSessionResp reply = OpenSession(protocol);
        // ASSERT macros need a void function, so this is an EXPECT: a refused session marks the
        // test as failed, yet the handle from the reply is still returned and the test runs on.
        EXPECT_EQ(reply.status.statusCode, hive::TStatusCode::SUCCESS_STATUS) << reply.status.errorMessage;
        return reply.sessionHandle;
    }

    hive::TExecuteStatementResp Execute(const hive::TSessionHandle& session, const std::string& statement,
                                        bool async = false, std::optional<std::int64_t> directRows = std::nullopt)
    {
        hive::TExecuteStatementReq request;
        request.sessionHandle = session;
        request.statement = statement;
        request.runAsync = async;
        if (directRows)
        {
            // Filling the nested struct in place does not mark it as present, so the flag is set
            // by hand. Without a value for directRows the field stays unset, which differs from
            // asking for 0 rows.
            request.__isset.getDirectResults = true;
            request.getDirectResults.maxRows = *directRows;
        }
        hive::TExecuteStatementResp reply;
        client.ExecuteStatement(reply, request);
        return reply;
    }

    // A statement that must succeed: its operation handle.
    hive::TOperationHandle Run(const hive::TSessionHandle& session, const std::string& statement)
    {
        const hive::TExecuteStatementResp reply = Execute(session, statement);
        EXPECT_EQ(reply.status.statusCode, hive::TStatusCode::SUCCESS_STATUS) << reply.status.errorMessage;
        return reply.operationHandle;
    }

    // Returns the whole reply with its status unchecked, so a test can look at failed fetches too.
    // The row offset is marked as present only when given, so an offset of 0 can be told from
    // none.
    hive::TFetchResultsResp Fetch(const hive::TOperationHandle& op, std::int64_t maxRows,
                                  hive::TFetchOrientation::type orientation = hive::TFetchOrientation::FETCH_NEXT,
                                  std::optional<std::int64_t> startRowOffset = std::nullopt)
    {
        hive::TFetchResultsReq request;
        request.operationHandle = op;
        request.orientation = orientation;
        request.maxRows = maxRows;
        if (startRowOffset)
        {
            request.__set_startRowOffset(*startRowOffset);
        }
        hive::TFetchResultsResp reply;
        client.FetchResults(reply, request);
        return reply;
    }

    hive::TGetOperationStatusResp Status(const hive::TOperationHandle& op)
    {
        hive::TGetOperationStatusReq request;
        request.operationHandle = op;
        hive::TGetOperationStatusResp reply;
        client.GetOperationStatus(reply, request);
        return reply;
    }

    hive::TTableSchema Metadata(const hive::TOperationHandle& op)
    {
        hive::TGetResultSetMetadataReq request;
        request.operationHandle = op;
        hive::TGetResultSetMetadataResp reply;
        client.GetResultSetMetadata(reply, request);
        // A failure is recorded but does not stop the test, which then goes on with whatever
        // schema the reply holds.
        EXPECT_EQ(reply.status.statusCode, hive::TStatusCode::SUCCESS_STATUS) << reply.status.errorMessage;
        return reply.schema;
    }

    // Hands the status back without checking it, so closing an unknown or already closed operation
    // can itself be the subject of a test.
    hive::TStatus CloseOperation(const hive::TOperationHandle& op)
    {
        hive::TCloseOperationReq request;
        request.operationHandle = op;
        hive::TCloseOperationResp reply;
        client.CloseOperation(reply, request);
        return reply.status;
    }

private:
    // Members are built in the order of declaration: the protocol needs the transport, and the
    // client needs the protocol. That is why the public client stands after these two; moving it
    // up would hand it a protocol that is not built yet.
    std::shared_ptr<apache::thrift::transport::TTransport> m_transport;
    std::shared_ptr<TBinaryProtocol> m_protocol;

public:
    hive::TCLIServiceClient client;
};

// One call of the client with a request: its reply.
template <class Resp, class Req>
Resp Call(hive::TCLIServiceClient& client, void (hive::TCLIServiceClient::*call)(Resp&, const Req&), const Req& request)
{
    // Both types are deduced from the member pointer, as in Call(client,
    // &hive::TCLIServiceClient::GetOperationStatus, request), and the request passed must match
    // the one the pointer takes.
    Resp reply;
    (client.*call)(reply, request);
    return reply;
}

// A request about a session or an operation, with nothing else set.
template <class Req>
Req About(const hive::TSessionHandle& session)
{
    Req request;
    request.sessionHandle = session;
    return request;
}

// Req occurs only in the return type, so the caller names it, as in
// About<hive::TCloseOperationReq>(op). The type of the handle picks the overload, and the body of
// the other is not instantiated, so Req needs just one of the two handle members.
template <class Req>
Req About(const hive::TOperationHandle& op)
{
    Req request;
    request.operationHandle = op;
    return request;
}

// A cell as text, "NULL" for a NULL, whichever form the set has.
// With validityBitmaps the bitmaps are Arrow validity bitmaps, as the
// driver's Arrow buffer converts batches into columns: a set bit marks a
// value, and an empty bitmap no NULL.
inline std::string CellText(const hive::TRowSet& set, std::size_t column, std::size_t row,
                            bool validityBitmaps = false)
{
    if (set.__isset.columns || !set.columns.empty())
    {
        const hive::TColumn& c = set.columns.at(column);
        auto text = [row, validityBitmaps](const auto& typed, auto render) -> std::string {
            // Bits count from the lowest of each byte: row 10 is looked up in byte 1, bit 2. A
            // bitmap may be shorter than the column, and a row beyond its end reads as a clear
            // bit.
            const bool bit = row / 8 < typed.nulls.size() && (typed.nulls[row / 8] >> (row % 8) & 1);
            // The same bit has opposite meanings in the two modes. A row beyond the end of the
            // bitmap is thus a value by default, but a NULL under a validity bitmap that is not
            // empty.
            const bool null = validityBitmaps ? !typed.nulls.empty() && !bit : bit;
            // The value is read only for a cell that is not NULL, and at() throws if the column
            // has no such row. A string cell holding the text NULL looks the same as a real NULL.
            return null ? "NULL" : render(typed.values.at(row));
        };
        // For doubles std::to_string writes six decimals, so 1.5 becomes "1.500000", and expected
        // texts have to be written that way.
        auto number = [](auto value) { return std::to_string(value); };
        auto same = [](const std::string& value) { return value; };
        if (c.__isset.boolVal)
            return text(c.boolVal, [](bool value) { return std::string(value ? "true" : "false"); });
        if (c.__isset.byteVal)
            return text(c.byteVal, [](std::int8_t value) { return std::to_string(value); });
        if (c.__isset.i16Val)
            return text(c.i16Val, number);
        if (c.__isset.i32Val)
            return text(c.i32Val, number);
        if (c.__isset.i64Val)
            return text(c.i64Val, number);
        if (c.__isset.doubleVal)
            return text(c.doubleVal, number);
        if (c.__isset.binaryVal)
            return text(c.binaryVal, same);
        if (c.__isset.stringVal)
            return text(c.stringVal, same);
        // A column with no typed member set yields this text instead of throwing, so it shows up
        // in the failed comparison.
        return "no member";
    }
    // The row form is indexed by row first and then by column, the reverse of the columnar form.
    // Either index out of range throws.
    const hive::TColumnValue& v = set.rows.at(row).colVals.at(column);
    auto text = [](const auto& value, auto render) -> std::string {
        // Here a NULL is a typed cell whose value is left unset, so there is no bitmap to consult
        // and validityBitmaps has no effect.
        return value.__isset.value ? render(value.value) : "NULL";
    };
    auto number = [](auto value) { return std::to_string(value); };
    if (v.__isset.boolVal)
        return text(v.boolVal, [](bool value) { return std::string(value ? "true" : "false"); });
    if (v.__isset.byteVal)
        return text(v.byteVal, [](std::int8_t value) { return std::to_string(value); });
    if (v.__isset.i16Val)
        return text(v.i16Val, number);
    if (v.__isset.i32Val)
        return text(v.i32Val, number);
    if (v.__isset.i64Val)
        return text(v.i64Val, number);
    if (v.__isset.doubleVal)
        return text(v.doubleVal, number);
    if (v.__isset.stringVal)
        return text(v.stringVal, [](const std::string& value) { return value; });
    return "no member";
}

// Counts rows in either form. In the columnar form the length of the first column stands for the
// whole set, so columns of unequal length go unnoticed.
inline std::size_t RowCount(const hive::TRowSet& set)
{
    if (!set.__isset.columns)
    {
        return set.rows.size();
    }
    // A set can be marked as columnar and still have no columns; the early return keeps columns[0]
    // from reading past the end.
    if (set.columns.empty())
    {
        return 0;
    }
    const hive::TColumn& c = set.columns[0];
    // The length is that of the values, so a NULL row counts through the placeholder it has there.
    // A column with no member set falls through to the string member, which is empty by default
    // and gives 0.
    return c.__isset.boolVal     ? c.boolVal.values.size()
           : c.__isset.byteVal   ? c.byteVal.values.size()
           : c.__isset.i16Val    ? c.i16Val.values.size()
           : c.__isset.i32Val    ? c.i32Val.values.size()
           : c.__isset.i64Val    ? c.i64Val.values.size()
           : c.__isset.doubleVal ? c.doubleVal.values.size()
           : c.__isset.binaryVal ? c.binaryVal.values.size()
                                 : c.stringVal.values.size();
}

// One column of a set as text, row by row.
inline std::vector<std::string> ColumnTexts(const hive::TRowSet& set, std::size_t column)
{
    std::vector<std::string> texts;
    // Cells are read with the default meaning of the bitmaps, a set bit for a NULL. Sets with
    // validity bitmaps have to go through CellText directly.
    for (std::size_t row = 0; row < RowCount(set); ++row)
    {
        texts.push_back(CellText(set, column, row));
    }
    return texts;
}

} // namespace FerrowTestServerTesting
