// A result set of the test driver: scripted rows of typed columns, read the
// way a driver's result is read by the ODBC layer. Each cell is handed out
// in pieces no larger than the script allows (empty pieces that claim more
// included, to try the readers' guards), and a result scripted for bulk
// fetching hands its bound columns segments of a chosen number of rows.
#pragma once

#include "DSI/DSIColumnTypes.h"
#include "DSI/DSIResultSetColumns.h"
#include "DSI/IResult.h"
#include "Support/EncodingInfo.h"
#include "Support/TypedDataWrapper/AbstractColumnSegment.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace Tavro {
namespace DSI {
class IConnection;
} // namespace DSI
} // namespace Tavro

namespace FerrowTest {

// One value: SQL NULL, or its bytes as the column's type holds them (the
// native number of a fixed-size type, the encoded text of a character type).
struct TestCell
{
    bool m_isNull = false;
    std::string m_bytes;

    static TestCell Null()
    {
        TestCell cell;
        cell.m_isNull = true;
        return cell;
    }

    static TestCell Bytes(const std::string& in_bytes)
    {
        TestCell cell;
        cell.m_bytes = in_bytes;
        return cell;
    }

    // The bytes of a fixed-size value.
    template <class T>
    static TestCell Of(const T& in_value)
    {
        TestCell cell;
        cell.m_bytes.assign(reinterpret_cast<const char*>(&in_value), sizeof(T));
        return cell;
    }
};

struct TestColumnScript
{
    // ODBC SQL type code (SQL_INTEGER, SQL_VARCHAR, ...).
    int16_t m_sqlType;
    // Character or binary length; 0 keeps the type's default.
    uint32_t m_length = 0;
    // The encoding of a character column's bytes; ENC_INVALID keeps the
    // connection's for the type.
    Tavro::Support::EncodingType m_encoding = Tavro::Support::ENC_INVALID;
    // Empty: "c<position>", and the column counts as unnamed.
    std::string m_name{};
    Tavro::DSI::DSINullable m_nullable = Tavro::DSI::DSI_NULLABLE_UNKNOWN;
};

using TestRows = std::vector<std::vector<TestCell>>;

struct TestResultScript
{
    std::vector<TestColumnScript> m_columns;
    TestRows m_rows;
    // Rows that outlive every result of the script, read in place instead of
    // m_rows: a result over them copies no cell.
    const TestRows* m_sharedRows = nullptr;
    // The most bytes the i-th read of a cell on the current row delivers,
    // whatever it asks for: entry min(i, last); empty means no limit. An entry
    // of 0 delivers an empty piece that claims more while bytes remain.
    std::vector<int64_t> m_pieceSizes;
    // Whether the result answers yes to a bulk fetch of any set of columns.
    bool m_bulkFetchSupported = false;
    // The most rows one segment carries within a bulk fetch.
    uint64_t m_segmentRows = UINT64_MAX;
};

class TestResult : public Tavro::DSI::IResult
{
public:
    // The columns' types come from the connection's metadata factory, with
    // its encodings; the connection must outlive the result.
    TestResult(Tavro::DSI::IConnection& in_connection, TestResultScript in_script);
    ~TestResult() override;

    // Hands every processor the segments of its column for up to
    // in_rowsetSize rows after the current one, in segments of at most the
    // scripted size; the rows delivered.
    uint64_t BulkFetch(uint64_t in_rowsetSize,
                       const std::vector<Tavro::DSI::IBulkProcessor*>& in_bulkProcessors) override;
    void CloseCursor() override { ++m_closeCount; }
    void SetDataNeeded(uint16_t in_column, bool in_dataNeeded) override;
    bool GetDataNeeded(uint16_t in_column) override;
    bool RetrieveData(uint16_t in_column, Tavro::Support::SqlData* io_data, int64_t in_offset,
                      int64_t in_maxSize) override;
    void MarkCell(uint16_t) override {}
    Tavro::DSI::DSIResultType GetResultType() override { return Tavro::DSI::RESULT_SET; }
    bool HasRowCount() override { return false; }
    Tavro::DSI::IColumns* GetSelectColumns() override { return &m_columns; }
    bool IsBulkFetchSupported(std::set<uint32_t>& io_columnsNeeded) override;
    void SetCursorType(Tavro::DSI::DSICursorType) override {}
    void SetFetchRowsetSize(uint64_t in_rowsetSize) override { m_fetchRowsetSize = in_rowsetSize; }
    // DSI_DIR_NEXT only.
    bool Move(Tavro::DSI::DSIDirection in_direction, int64_t in_offset) override;
    // Steps and copies scripted bytes only.
    bool IsRowStepFloatingPointFree() const override { return true; }

    uint64_t GetFetchRowsetSize() const { return m_fetchRowsetSize; }
    int GetCloseCount() const { return m_closeCount; }
    // RetrieveData calls since the result was made.
    int GetRetrieveCount() const { return m_retrieveCount; }

private:
    // The current row's cell; raises when the cursor is on no row.
    const TestCell& CurrentCell(uint16_t in_column) const;

    // The scripted limit of the next read of the column.
    int64_t NextPieceLimit(uint16_t in_column);

    TestResultScript m_script;
    // The script's own rows or its shared ones.
    const TestRows& m_rows;
    Tavro::DSI::DSIResultSetColumns m_columns;
    // -1 before the first row, the row count once past the last.
    int64_t m_currentRow;
    std::vector<size_t> m_readsOnRow;
    std::vector<bool> m_dataNeeded;
    uint64_t m_fetchRowsetSize;
    int m_closeCount;
    int m_retrieveCount;
    // The value pairs of one segment, kept between bulk fetches so that a
    // fetch allocates nothing once the first has sized them.
    std::vector<Tavro::Support::AbstractColumnSegment::ValuePair> m_bulkPairs;
};

} // namespace FerrowTest
