// One query over every Spark type that has an Arrow type, fetched from the
// test server in this process as a columnar row set, as inline Arrow batches
// and as LZ4-framed ones; the Arrow pages go through the Arrow row-set
// buffer. All three give the same cells, NULLs included.
#include "driver/HiveClient/DruneArrowRowSetBuffer.h"

#include "driver/Core/DruneSettings.h"

#include "Support/Exceptions/ErrorException.h"

#include <TestServer/HS2Server.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "hs2_client_testing.h"

using namespace Tavro::Drune;
using namespace FerrowTestServerTesting;
using FerrowTestServer::HS2Server;
using FerrowTestServer::ServerOptions;

namespace {

const char* const ALL_ARROW_TYPES =
    "SELECT c_boolean, c_tinyint, c_smallint, c_int, c_bigint, c_float, c_double, c_decimal, c_string, c_varchar, "
    "c_char, c_date, c_timestamp, c_binary, c_array, c_map, c_struct FROM all_types";

enum class Form
{
    COLUMNAR,
    ARROW,
    ARROW_LZ4
};

// A cell's text; the text and bytes of an Arrow batch are read in place,
// where the buffer keeps them.
std::string BufferCellText(const DruneRowSetBuffer& in_buffer, std::size_t in_column, std::size_t in_row)
{
    const hive::TRowSet& set = in_buffer.m_fetchResultsResp.results;
    if (in_column >= in_buffer.m_textViews.size() || !in_buffer.m_textViews[in_column].IsSet())
    {
        return CellText(set, in_column, in_row, in_buffer.m_isValidityBitmap);
    }
    const hive::TColumn& column = set.columns.at(in_column);
    const std::string& validity = column.__isset.binaryVal ? column.binaryVal.nulls : column.stringVal.nulls;
    const bool present = validity.empty() || (validity.at(in_row / 8) >> (in_row % 8) & 1);
    return present ? std::string(in_buffer.m_textViews[in_column].At(in_row)) : "NULL";
}

class ArrowEndToEndTest : public testing::Test
{
protected:
    ArrowEndToEndTest() : m_settings(nullptr, nullptr, nullptr)
    {
        ServerOptions options;
        options.arrowBatchRows = 1; // a batch per row: sub-pages within a fetch
        m_server = std::make_unique<HS2Server>(options);
        m_connection = std::make_unique<Connection>(m_server->Start());
        m_session = m_connection->Session();
    }

    // Rows of cells of the query, read in the form, and what the server's
    // metadata said of it.
    std::vector<std::vector<std::string>> Read(Form in_form, const std::string& in_query,
                                               hive::TGetResultSetMetadataResp& out_metadata)
    {
        hive::TExecuteStatementReq request;
        request.sessionHandle = m_session;
        request.statement = in_query;
        if (Form::COLUMNAR != in_form)
        {
            request.__set_canReadArrowResult(true);
            request.__set_canDecompressLZ4Result(Form::ARROW_LZ4 == in_form);
        }
        hive::TExecuteStatementResp executed;
        m_connection->client.ExecuteStatement(executed, request);
        EXPECT_EQ(hive::TStatusCode::SUCCESS_STATUS, executed.status.statusCode) << executed.status.errorMessage;
        m_connection->client.GetResultSetMetadata(out_metadata,
                                                  About<hive::TGetResultSetMetadataReq>(executed.operationHandle));
        const std::vector<hive::TColumnDesc>& descriptions = out_metadata.schema.columns;

        std::unique_ptr<DruneRowSetBuffer> buffer(DruneRowSetBuffer::CreateRowSetBuffer(nullptr, &m_settings, true));
        buffer->m_isTextReadInPlace = true;
        buffer->SetHS2ResultSetColsMetadata(&descriptions);
        std::vector<std::vector<std::string>> rows;
        for (bool more = true; more;)
        {
            buffer->m_fetchResultsResp = m_connection->Fetch(executed.operationHandle, 100);
            more = buffer->m_fetchResultsResp.hasMoreRows;
            const hive::TRowSet& set = buffer->m_fetchResultsResp.results;
            buffer->m_rowCount = set.__isset.arrowBatches ? 0 : static_cast<int64_t>(RowCount(set));
            for (const hive::TSparkArrowBatch& batch : set.arrowBatches)
            {
                buffer->m_rowCount += batch.rowCount;
            }
            buffer->m_rowSetBufferStartRowIdx = 0;
            buffer->m_isLZ4Compressed = out_metadata.__isset.lz4Compressed && out_metadata.lz4Compressed;
            buffer->NewRowSetFetched();
            while (MoveOn(*buffer))
            {
                for (int64_t r = buffer->m_subPageStartRowIdx; r < buffer->m_subPageEndRowIdx; ++r)
                {
                    std::vector<std::string> row;
                    for (std::size_t c = 0; c < descriptions.size(); ++c)
                    {
                        row.push_back(BufferCellText(*buffer, c, static_cast<std::size_t>(r)));
                    }
                    rows.push_back(row);
                }
            }
        }
        return rows;
    }

    // The buffer's next sub-page; an error fails the test with its key.
    static bool MoveOn(DruneRowSetBuffer& io_buffer)
    {
        try
        {
            return io_buffer.MoveToNextNonEmptySubPage();
        }
        catch (const Tavro::Support::ErrorException& e)
        {
            std::string text = e.GetMessageKeyOrText().GetAsUTF8();
            for (const Tavro::Support::tavro_wstring& parameter : e.GetMessageParams())
            {
                text += " | " + parameter.GetAsUTF8();
            }
            ADD_FAILURE() << text;
            return false;
        }
    }

    DruneSettings m_settings;
    std::unique_ptr<HS2Server> m_server;
    std::unique_ptr<Connection> m_connection;
    hive::TSessionHandle m_session;
};

TEST_F(ArrowEndToEndTest, ColumnarInlineArrowAndLz4ArrowGiveTheSameCells)
{
    hive::TGetResultSetMetadataResp columnarMetadata, arrowMetadata, lz4Metadata;
    const auto columnar = Read(Form::COLUMNAR, ALL_ARROW_TYPES, columnarMetadata);
    const auto arrow = Read(Form::ARROW, ALL_ARROW_TYPES, arrowMetadata);
    const auto lz4 = Read(Form::ARROW_LZ4, ALL_ARROW_TYPES, lz4Metadata);

    EXPECT_EQ(hive::TSparkRowSetType::COLUMN_BASED_SET, columnarMetadata.resultFormat);
    EXPECT_EQ(hive::TSparkRowSetType::ARROW_BASED_SET, arrowMetadata.resultFormat);
    EXPECT_FALSE(arrowMetadata.__isset.lz4Compressed && arrowMetadata.lz4Compressed);
    EXPECT_EQ(hive::TSparkRowSetType::ARROW_BASED_SET, lz4Metadata.resultFormat);
    EXPECT_TRUE(lz4Metadata.__isset.lz4Compressed && lz4Metadata.lz4Compressed);

    ASSERT_EQ(2u, columnar.size());
    EXPECT_EQ("true", columnar[0][0]);
    EXPECT_EQ("2024-02-29", columnar[0][11]);
    EXPECT_EQ(std::vector<std::string>(columnar[1].size(), "NULL"), columnar[1]);
    EXPECT_EQ(columnar, arrow);
    EXPECT_EQ(columnar, lz4);
}

TEST_F(ArrowEndToEndTest, ColumnsWithoutArrowTypeGoColumnar)
{
    hive::TGetResultSetMetadataResp metadata;
    const auto rows = Read(Form::ARROW, "SELECT c_int, c_interval_ym FROM all_types", metadata);
    EXPECT_EQ(hive::TSparkRowSetType::COLUMN_BASED_SET, metadata.resultFormat);
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ("2147483647", rows[0][0]);
}

} // namespace
