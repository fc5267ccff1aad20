// Result links end to end, short of the driver's own fetch: the test server
// in this process answers fetches with links to Arrow files (LZ4 frames or
// not) that the scripted HTTPS file server serves; the download manager
// fetches them on its pool and hands them to the Arrow row-set buffer in row
// order. The cells equal those of the same query read as a columnar set.
#include "driver/HiveClient/DruneArrowRowSetBuffer.h"
#include "driver/HiveClient/DruneResultFileDownloadManager.h"

#include "Support/Exceptions/ErrorException.h"

#include <TestServer/HS2Server.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "hs2_client_testing.h"
#include "oauth_testing.h"
#include "result_files_testing.h"

using namespace Tavro::Drune;
using namespace FerrowTestServerTesting;
using FerrowTestServer::HS2Server;
using FerrowTestServer::ServerOptions;

namespace {

// One inner vector per row, one text per cell. Both readers below build this shape without
// sorting, so a single EXPECT_EQ checks cell values, row count and row order together.
typedef std::vector<std::vector<std::string>> Rows;

// x runs from 1 to 250: the recursion adds x + 1 while x < 250, so the row with 250 adds none. The
// second column turns x into text, as in "row 17", which makes a misplaced row visible in both
// cells.
const char* const MANY_ROWS = "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 250) "
                              "SELECT x, 'row ' || x FROM n";

class ResultLinksEndToEndTest : public testing::Test
{
protected:
    // Built in order of need: the certificates are written into the directory, and the file server
    // takes its certificate and key from them. TearDownTestSuite deletes in the reverse order.
    static void SetUpTestSuite()
    {
        s_directory = new FerrowTest::TempDirectory("ferrow-result-links-");
        s_certificates = new FerrowTest::TestCertificates(*s_directory);
        s_files = new FerrowTest::TokenServer(s_certificates->At("ip.pem"), s_certificates->At("ip.key"));
    }
    static void TearDownTestSuite()
    {
        delete s_files;
        delete s_certificates;
        delete s_directory;
    }

    ResultLinksEndToEndTest() : m_manager(m_execution.log)
    {
        ServerOptions options;
        // 7 does not divide 30, so batches of that size cannot fill a file of 30 rows evenly.
        options.arrowBatchRows = 7;
        // The URL and the directory must belong to the same file server, or the links would name
        // files it does not have.
        options.resultLinks.baseUrl = s_files->Url("/files/");
        options.resultLinks.directory = s_files->FilesDirectory();
        options.resultLinks.rowsPerFile = 30;
        m_server = std::make_unique<HS2Server>(options);
        m_connection = std::make_unique<Connection>(m_server->Start());
        m_session = m_connection->Session();
        // Set before the first Context() call, because the execution context is built then, over
        // these settings. The certificate of the file server is checked against this test
        // authority.
        m_execution.settings.m_isSSL = true;
        m_execution.settings.m_trustedCerts = s_certificates->At("ca.pem");
        m_execution.settings.m_maxBytesPerFetchReq = 2000;
    }

    // Runs the query and fills out_metadata. Without in_links the three optional fields stay unset
    // and in_lz4 is ignored. The checks are EXPECT because gtest's ASSERT macros cannot be used in
    // a function that returns a value.
    hive::TOperationHandle Execute(const std::string& in_query, bool in_links, bool in_lz4,
                                   hive::TGetResultSetMetadataResp& out_metadata)
    {
        hive::TExecuteStatementReq request;
        request.sessionHandle = m_session;
        request.statement = in_query;
        if (in_links)
        {
            request.__set_canReadArrowResult(true);
            request.__set_canDownloadResult(true);
            request.__set_canDecompressLZ4Result(in_lz4);
        }
        hive::TExecuteStatementResp executed;
        m_connection->client.ExecuteStatement(executed, request);
        EXPECT_EQ(hive::TStatusCode::SUCCESS_STATUS, executed.status.statusCode) << executed.status.errorMessage;
        m_connection->client.GetResultSetMetadata(out_metadata,
                                                  About<hive::TGetResultSetMetadataReq>(executed.operationHandle));
        return executed.operationHandle;
    }

    // Gives the expected rows, read as a columnar set. At least one fetch is made, and the rows of
    // the reply that says there are no more are still added: 250 rows come as 100, 100 and 50.
    Rows ReadColumnar(const std::string& in_query)
    {
        hive::TGetResultSetMetadataResp metadata;
        const hive::TOperationHandle handle = Execute(in_query, false, false, metadata);
        Rows rows;
        for (bool more = true; more;)
        {
            const hive::TFetchResultsResp reply = m_connection->Fetch(handle, 100);
            more = reply.hasMoreRows;
            for (std::size_t r = 0; r < RowCount(reply.results); ++r)
            {
                std::vector<std::string> row;
                for (std::size_t c = 0; c < metadata.schema.columns.size(); ++c)
                {
                    row.push_back(CellText(reply.results, c, r));
                }
                rows.push_back(row);
            }
        }
        return rows;
    }

    // Fetches links whenever the manager asks for them, as the fetch code
    // does, and reads every file it hands over.
    Rows ReadLinks(const std::string& in_query, bool in_lz4, size_t& out_fetches)
    {
        hive::TGetResultSetMetadataResp metadata;
        const hive::TOperationHandle handle = Execute(in_query, true, in_lz4, metadata);
        // Without this check, a server that ignored the link flags would go unnoticed as the cause
        // of a failure further on.
        EXPECT_EQ(hive::TSparkRowSetType::URL_BASED_SET, metadata.resultFormat);
        const std::vector<hive::TColumnDesc>& descriptions = metadata.schema.columns;
        DruneHS2AutoQueryExecutionContext& context = m_execution.Context();
        // Follows the server's answer, not in_lz4. The field is optional in Thrift, so its value
        // counts only when __isset says it was sent.
        context.m_isLZ4Compressed = metadata.__isset.lz4Compressed && metadata.lz4Compressed;
        std::unique_ptr<DruneRowSetBuffer> buffer(
            DruneRowSetBuffer::CreateRowSetBuffer(nullptr, &m_execution.settings, true));
        // The buffer is given a pointer into metadata, which is declared earlier and so outlives
        // it.
        buffer->SetHS2ResultSetColsMetadata(&descriptions);
        Rows rows;
        out_fetches = 0;
        while (true)
        {
            // True means the manager needs more links; false means it has either filled the buffer
            // or reached the end, which m_hasRows tells apart.
            if (m_manager.GetNextDownloadedFile(context, *buffer))
            {
                hive::TFetchResultsResp reply = m_connection->Fetch(handle, 100);
                EXPECT_FALSE(reply.results.resultLinks.empty());
                // The links and m_hasMoreRows come from the same reply and are both set before the
                // manager is asked again.
                context.m_downloadContext.m_resultLinks.swap(reply.results.resultLinks);
                context.m_hasMoreRows = reply.hasMoreRows;
                ++out_fetches;
                continue;
            }
            if (!buffer->m_hasRows)
            {
                break;
            }
            while (buffer->MoveToNextNonEmptySubPage())
            {
                // Row indexes count within the buffer, and the end index is exclusive.
                for (int64_t r = buffer->m_subPageStartRowIdx; r < buffer->m_subPageEndRowIdx; ++r)
                {
                    std::vector<std::string> row;
                    for (std::size_t c = 0; c < descriptions.size(); ++c)
                    {
                        // The last argument tells CellText how to read the null bits: in Arrow a
                        // set bit marks a value that is present.
                        row.push_back(CellText(buffer->m_fetchResultsResp.results, c, static_cast<std::size_t>(r),
                                               buffer->m_isValidityBitmap));
                    }
                    rows.push_back(row);
                }
            }
            // Advances past the file just read: 30 rows with a start index of 0 add 30.
            context.m_driverRowOffset += buffer->m_rowCount - buffer->m_rowSetBufferStartRowIdx;
        }
        return rows;
    }

    static FerrowTest::TempDirectory* s_directory;
    static FerrowTest::TestCertificates* s_certificates;
    static FerrowTest::TokenServer* s_files;

    // Declared before m_manager, whose constructor takes this log. Likewise m_connection follows
    // m_server, so it is destroyed first.
    FerrowTest::DownloadExecution m_execution;
    DruneResultFileDownloadManager m_manager;
    std::unique_ptr<HS2Server> m_server;
    std::unique_ptr<Connection> m_connection;
    hive::TSessionHandle m_session;
};

FerrowTest::TempDirectory* ResultLinksEndToEndTest::s_directory = nullptr;
FerrowTest::TestCertificates* ResultLinksEndToEndTest::s_certificates = nullptr;
FerrowTest::TokenServer* ResultLinksEndToEndTest::s_files = nullptr;

// 250 rows in pages of 100: three fetches of links to files of 30 rows.
TEST_F(ResultLinksEndToEndTest, FilesOfEveryPageArriveInRowOrder)
{
    for (bool lz4 : {false, true})
    {
        SCOPED_TRACE(lz4);
        // Drops the context of the previous pass, so ReadLinks gets a new one, without the old row
        // offset or links.
        m_execution.context.reset();
        const Rows expected = ReadColumnar(MANY_ROWS);
        // Keeps two empty results from passing as equal.
        ASSERT_EQ(250u, expected.size());
        size_t fetches = 0;
        EXPECT_EQ(expected, ReadLinks(MANY_ROWS, lz4, fetches));
        EXPECT_EQ(3u, fetches);
    }
}

TEST_F(ResultLinksEndToEndTest, EveryArrowTypeSurvivesTheFile)
{
    const char* const query = "SELECT c_boolean, c_tinyint, c_smallint, c_int, c_bigint, c_float, c_double, "
                              "c_decimal, c_string, c_varchar, c_char, c_date, c_timestamp, c_binary FROM all_types";
    const Rows expected = ReadColumnar(query);
    size_t fetches = 0;
    EXPECT_EQ(expected, ReadLinks(query, true, fetches));
    // The whole table fits in one page of 100 rows.
    EXPECT_EQ(1u, fetches);
}

} // namespace
