// Fuzz entry point of the result code over a decoded page: the metadata reply
// and a fetch reply, as the client decodes them, through the row-set buffer
// (plain, columnar or row-based, and Arrow batches, LZ4 frames or not), the
// column preparers and every value retriever into the SQL types chosen.
//
// Input: a flags byte (bit 0: a row-based session, bit 1: LZ4 batches, bit 3:
// columns typed from their type ids as the schema code does), eight bytes
// choosing the SQL types of the other columns (column i takes byte i % 8:
// bit 0 unsigned, the rest an index into the SQL types below), then the
// GetResultSetMetadata reply and the FetchResults reply as they come off the
// wire. Only the driver's errors (ErrorException) and Thrift's may end a run;
// a cell's error ends only that cell, as for an application.
// FERROW_FUZZ_VERBOSE set prints how each input ended.
//
// Built as an ordinary program, it records its seeds from the project's test
// server in this process (row-based, columnar and Arrow pages, LZ4 or not)
// and runs them and their mutations; "--record DIR" writes the seeds to DIR.
#include "driver/HiveClient/DruneDataRetriever.h"
#include "driver/HiveClient/DruneDataRetrieverFactory.h"
#include "driver/HiveClient/DruneHiveResultSetUtilities.h"
#include "driver/HiveClient/DruneResultSetCurrentRowContext.h"
#include "driver/HiveClient/DruneRowSetBuffer.h"

#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "ThriftExtension/TEBoundedBinaryProtocol.h"
#include "ThriftExtension/TETSocket.h"

#include <TestServer/HS2Server.h>

#include "FuzzCorpus.h"
#include "QuietWarningListener.h"
#include "typed_data_singletons.h"

#include <sql.h>
#include <sqlext.h>

#include <thrift-generated/TCLIService.h>
#include <thrift/transport/TBufferTransports.h>

#include <memory>
#include <string>
#include <vector>

namespace hs2 = apache::hive::service::cli::thrift;
using namespace Tavro::Drune;
using Tavro::Support::AutoPtr;
using Tavro::Support::SqlData;
using Tavro::Support::SqlTypeMetadata;

namespace {

constexpr size_t TYPE_SELECTORS = 8;
constexpr size_t HEADER_SIZE = 1 + TYPE_SELECTORS;
// Bounds on the work of one input, not on what the driver accepts.
constexpr size_t MAX_COLUMNS = 64;
constexpr int64_t MAX_ROWS = 4096;
constexpr int MAX_SUB_PAGES = 256;

const int16_t SQL_TYPES[] = {
    SQL_CHAR,
    SQL_VARCHAR,
    SQL_LONGVARCHAR,
    SQL_WCHAR,
    SQL_WVARCHAR,
    SQL_WLONGVARCHAR,
    SQL_DECIMAL,
    SQL_NUMERIC,
    SQL_BIT,
    SQL_TINYINT,
    SQL_SMALLINT,
    SQL_INTEGER,
    SQL_BIGINT,
    SQL_REAL,
    SQL_FLOAT,
    SQL_DOUBLE,
    SQL_BINARY,
    SQL_VARBINARY,
    SQL_LONGVARBINARY,
    SQL_TYPE_DATE,
    SQL_TYPE_TIME,
    SQL_TYPE_TIMESTAMP,
    SQL_GUID,
    SQL_INTERVAL_YEAR,
    SQL_INTERVAL_MONTH,
    SQL_INTERVAL_YEAR_TO_MONTH,
    SQL_INTERVAL_DAY,
    SQL_INTERVAL_HOUR,
    SQL_INTERVAL_MINUTE,
    SQL_INTERVAL_SECOND,
    SQL_INTERVAL_DAY_TO_HOUR,
    SQL_INTERVAL_DAY_TO_MINUTE,
    SQL_INTERVAL_DAY_TO_SECOND,
    SQL_INTERVAL_HOUR_TO_MINUTE,
    SQL_INTERVAL_HOUR_TO_SECOND,
    SQL_INTERVAL_MINUTE_TO_SECOND,
};

// What the runs reached: a corpus in which no cell is read tests nothing.
size_t g_pages = 0;
size_t g_cells = 0;

// One result column as the result set reads it.
struct Column
{
    AutoPtr<SqlTypeMetadata> m_metadata;
    AutoPtr<SqlData> m_data;
    AutoPtr<IDruneDataRetriever> m_retriever;
    std::unique_ptr<IDruneTResultColPreparer> m_preparer;
};

// The page of one input with its columns, read row by row as the result set
// does: the nulls cursor moves with the current row.
class Page
{
public:
    Page(const hs2::TGetResultSetMetadataResp& in_metadata, hs2::TFetchResultsResp in_fetch, const uint8_t* in_header)
        : m_buffer(DruneRowSetBuffer::CreateRowSetBuffer(nullptr, nullptr, false)),
          m_form(0 != (in_header[0] & 1) ? DRUNE_HS2_ROW_BASED : DRUNE_HS2_COLUMNAR)
    {
        m_buffer->SetHS2ResultSetColsMetadata(&in_metadata.schema.columns);
        m_buffer->m_fetchResultsResp = std::move(in_fetch);
        m_buffer->m_isLZ4Compressed = 0 != (in_header[0] & 2);
        m_context.m_rowSetBuffer = m_buffer.get();
        const size_t count = std::min(in_metadata.schema.columns.size(), MAX_COLUMNS);
        for (size_t i = 0; i < count; ++i)
        {
            AddColumn(in_metadata, i, in_header[1 + i % TYPE_SELECTORS], 0 != (in_header[0] & 8));
        }
        for (Column& column : m_columns)
        {
            if (column.m_preparer)
            {
                m_buffer->m_colPreparers.push_back(std::move(column.m_preparer));
            }
        }
        m_context.m_columnCount = count;
        m_context.m_cellInfos.resize(count);
        m_buffer->m_nullsLengths.assign(count, 0);
        m_buffer->m_rowCount = RowCount(m_buffer->m_fetchResultsResp.results);
    }

    void ReadAll()
    {
        m_buffer->NewRowSetFetched();
        int64_t rows = 0;
        for (int page = 0; page < MAX_SUB_PAGES && m_buffer->MoveToNextNonEmptySubPage(); ++page)
        {
            for (int64_t row = m_buffer->m_subPageStartRowIdx; row < m_buffer->m_subPageEndRowIdx && rows < MAX_ROWS;
                 ++row, ++rows)
            {
                m_context.m_currentRow = row;
                ReadRow(static_cast<uint64_t>(row));
                if (8 == ++m_buffer->m_nullsBitIdx)
                {
                    m_buffer->m_nullsBitIdx = 0;
                    ++m_buffer->m_nullsByteIdx;
                }
            }
        }
    }

private:
    // The SQL type the schema code gives the column's type id, VARCHAR for
    // the ids it types otherwise.
    static int16_t NaturalSqlType(const hs2::TColumnDesc& in_column)
    {
        const std::vector<hs2::TTypeEntry>& types = in_column.typeDesc.types;
        if (types.empty() || !types.front().__isset.primitiveEntry)
        {
            return SQL_VARCHAR;
        }
        const auto found = HIVE_TYPE_ID_TO_SQL_TYPE_MAP.find(types.front().primitiveEntry.type);
        return HIVE_TYPE_ID_TO_SQL_TYPE_MAP.end() == found ? SQL_VARCHAR : found->second;
    }

    // The column as the SQL type chosen, or as VARCHAR when the driver
    // refuses that type for the column's source (it would refuse the
    // statement; the cells are still worth reading).
    void AddColumn(const hs2::TGetResultSetMetadataResp& in_metadata, size_t in_index, uint8_t in_selector,
                   bool in_natural)
    {
        const int16_t sqlType = in_natural
                                    ? NaturalSqlType(in_metadata.schema.columns[in_index])
                                    : SQL_TYPES[(in_selector >> 1) % (sizeof(SQL_TYPES) / sizeof(SQL_TYPES[0]))];
        const DruneCType source = DruneColumnSourceCType(in_metadata, in_index, false);
        Column column;
        try
        {
            column = MakeColumn(sqlType, !in_natural && 0 != (in_selector & 1), source, in_index);
        }
        catch (const Tavro::Support::ErrorException&)
        {
            column = MakeColumn(SQL_VARCHAR, false, source, in_index);
        }
        m_context.m_columnSqlTypes.push_back(column.m_metadata->GetTDWType());
        m_columns.push_back(std::move(column));
    }

    Column MakeColumn(int16_t in_sqlType, bool in_isUnsigned, DruneCType in_source, size_t in_index)
    {
        using Tavro::Support::SingletonWrapperT;
        Column column;
        column.m_metadata = SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
                                ->CreateNewSqlTypeMetadata(in_sqlType, in_isUnsigned);
        column.m_data = SingletonWrapperT<Tavro::Support::SqlDataFactory>::GetInstance()->CreateNewSqlData(
            column.m_metadata.Get());
        const Tavro::Support::TDWType type = column.m_metadata->GetTDWType();
        const uint16_t index = static_cast<uint16_t>(in_index);
        column.m_retriever.Attach(
            CreateHS2DataRetriever(m_form, type, in_source, *column.m_metadata, &m_listener, m_context, index));
        if (DRUNE_HS2_COLUMNAR == m_form)
        {
            column.m_preparer.reset(CreateHS2ColumnarPreparer(type, in_source, *m_buffer, index));
        }
        return column;
    }

    // As the fetch code counts the rows of a page.
    int64_t RowCount(const hs2::TRowSet& in_rows) const
    {
        if (in_rows.__isset.arrowBatches)
        {
            int64_t rows = 0;
            for (const hs2::TSparkArrowBatch& batch : in_rows.arrowBatches)
            {
                rows += batch.rowCount;
            }
            return rows;
        }
        return DRUNE_HS2_COLUMNAR == m_form ? DruneColumnarRowCount(in_rows)
                                            : static_cast<int64_t>(in_rows.rows.size());
    }

    // Every cell whole, then again in chunks of 3 bytes.
    void ReadRow(uint64_t in_row)
    {
        for (Column& column : m_columns)
        {
            try
            {
                column.m_retriever->RetrieveData(*column.m_data, in_row, 0, -1);
                ++g_cells;
                for (int64_t offset = 0; offset < 12; offset += 3)
                {
                    if (!column.m_retriever->RetrieveData(*column.m_data, in_row, offset, 3))
                    {
                        break;
                    }
                }
            }
            catch (const Tavro::Support::ErrorException& e)
            {
                if (nullptr != std::getenv("FERROW_FUZZ_VERBOSE"))
                {
                    std::fprintf(stderr, "cell: %s\n", e.GetMessageKeyOrText().GetAsUTF8().c_str());
                }
            }
        }
    }

    std::unique_ptr<DruneRowSetBuffer> m_buffer;
    DruneHS2TResultType m_form;
    DruneResultSetCurrentRowContext m_context;
    FerrowTest::QuietWarningListener m_listener;
    std::vector<Column> m_columns;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FerrowTest::TypedDataSingletons singletons;
    if (size < HEADER_SIZE)
    {
        return 0;
    }
    hs2::TGetResultSetMetadataResp metadata;
    hs2::TFetchResultsResp fetch;
    try
    {
        auto wire = std::make_shared<apache::thrift::transport::TMemoryBuffer>(
            const_cast<uint8_t*>(data + HEADER_SIZE), static_cast<uint32_t>(size - HEADER_SIZE),
            apache::thrift::transport::TMemoryBuffer::OBSERVE, apache::thrift::transport::TEGetTransportConfiguration());
        hs2::TCLIServiceClient client(apache::thrift::protocol::TECreateReplyProtocol(wire));
        client.recv_GetResultSetMetadata(metadata);
        client.recv_FetchResults(fetch);
    }
    catch (const apache::thrift::TException& e)
    {
        if (nullptr != std::getenv("FERROW_FUZZ_VERBOSE"))
        {
            std::fprintf(stderr, "%s\n", e.what());
        }
        return 0;
    }
    // As the fetch code: a row-based session refuses Arrow pages and links.
    if ((0 != (data[0] & 1)) && (fetch.results.__isset.arrowBatches || fetch.results.__isset.resultLinks))
    {
        return 0;
    }
    try
    {
        if (nullptr != std::getenv("FERROW_FUZZ_VERBOSE"))
        {
            std::fprintf(stderr, "page: %zu columns, %zu rows, %zu value columns, arrow %d\n",
                         metadata.schema.columns.size(), fetch.results.rows.size(), fetch.results.columns.size(),
                         static_cast<int>(fetch.results.__isset.arrowBatches));
        }
        Page page(metadata, std::move(fetch), data);
        ++g_pages;
        page.ReadAll();
    }
    catch (const Tavro::Support::ErrorException& e)
    {
        if (nullptr != std::getenv("FERROW_FUZZ_VERBOSE"))
        {
            std::fprintf(stderr, "%s\n", e.GetMessageKeyOrText().GetAsUTF8().c_str());
        }
    }
    return 0;
}

#ifndef FERROW_LIBFUZZER
#include "hs2_reply_recording.h"

namespace {

using C = hs2::TCLIServiceClient;

// The metadata and first page of in_statement in a session of in_protocol,
// after the header of in_flags and type selectors fitting the columns.
std::string RecordPage(FerrowFuzz::Hs2ReplyRecorder& io_recorder, const hs2::TSessionHandle& in_session,
                       const std::string& in_statement, uint8_t in_flags, const std::string& in_types)
{
    hs2::TExecuteStatementReq execute;
    execute.sessionHandle = in_session;
    execute.statement = in_statement;
    if (0 != (in_flags & 4))
    {
        execute.__set_canReadArrowResult(true);
        execute.__set_canDecompressLZ4Result(0 != (in_flags & 2));
    }
    const hs2::TOperationHandle operation =
        io_recorder.Call(0, &C::send_ExecuteStatement, &C::recv_ExecuteStatement, execute).operationHandle;
    hs2::TGetResultSetMetadataReq metadata;
    metadata.operationHandle = operation;
    io_recorder.Call(0, &C::send_GetResultSetMetadata, &C::recv_GetResultSetMetadata, metadata);
    hs2::TFetchResultsReq fetch;
    fetch.operationHandle = operation;
    fetch.maxRows = 20;
    io_recorder.Call(0, &C::send_FetchResults, &C::recv_FetchResults, fetch);
    std::vector<std::string>& seeds = io_recorder.Seeds();
    const std::string page = std::string(1, static_cast<char>(in_flags & 0xB)) + in_types +
                             seeds[seeds.size() - 2].substr(1) + seeds.back().substr(1);
    seeds.clear();
    return page;
}

// Type selectors: index * 2 (+1 unsigned) into SQL_TYPES.
std::string Selectors(std::initializer_list<int> in_indexes)
{
    std::string selectors;
    for (int index : in_indexes)
    {
        selectors.push_back(static_cast<char>(index));
    }
    selectors.resize(TYPE_SELECTORS, static_cast<char>(2)); // SQL_VARCHAR
    return selectors;
}

std::vector<std::string> RecordedSeeds()
{
    FerrowTestServer::HS2Server server;
    FerrowFuzz::Hs2ReplyRecorder recorder(server.Start());
    std::vector<std::string> seeds;
    const std::string statement = "SELECT 1, 'text', 2.5, NULL, CAST(7 AS BIGINT), X'00ff', 0, 'x'";
    // Numbers read as integers, doubles, decimals, text and binary.
    const std::vector<std::string> typings = {Selectors({22, 2, 30, 2, 24, 34, 16, 12}),
                                              Selectors({2, 12, 2, 38, 4, 2, 26, 6}),
                                              Selectors({18, 23, 12, 42, 25, 36, 8, 44})};
    const struct
    {
        int32_t protocol;
        uint8_t flags; // bit 0: row-based, bit 1: LZ4, bit 2: Arrow asked for, bit 3: typed by id
    } sessions[] = {{hs2::TProtocolVersion::HIVE_CLI_SERVICE_PROTOCOL_V1, 1},
                    {hs2::TProtocolVersion::HIVE_CLI_SERVICE_PROTOCOL_V8, 0},
                    {hs2::TProtocolVersion::SPARK_CLI_SERVICE_PROTOCOL_V6, 4},
                    {hs2::TProtocolVersion::SPARK_CLI_SERVICE_PROTOCOL_V6, 6}};
    for (const auto& session : sessions)
    {
        hs2::TOpenSessionReq open;
        open.client_protocol = static_cast<hs2::TProtocolVersion::type>(session.protocol);
        const hs2::TSessionHandle handle =
            recorder.Call(0, &C::send_OpenSession, &C::recv_OpenSession, open).sessionHandle;
        recorder.Seeds().clear();
        for (const std::string& typing : typings)
        {
            seeds.push_back(RecordPage(recorder, handle, "SELECT * FROM all_types", session.flags, typing));
            seeds.push_back(RecordPage(recorder, handle, statement, session.flags, typing));
        }
        seeds.push_back(RecordPage(recorder, handle, "SELECT * FROM all_types", session.flags | 8, Selectors({})));
    }
    return seeds;
}

} // namespace

int main(int argc, char** argv)
{
    const int result = FerrowFuzz::RunCorpus(argc, argv, RecordedSeeds(), 1000, HEADER_SIZE);
    std::printf("%zu pages typed, %zu cells read\n", g_pages, g_cells);
    return (1 == argc && 0 == g_cells) ? 1 : result;
}
#endif
