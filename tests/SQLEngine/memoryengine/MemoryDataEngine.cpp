/*
 * Serves the SQL engine tables, procedures, metadata and functions straight from a MemoryCatalog,
 * and writes the requests it gets back into that catalog as text for tests to compare.
 * MemoryDataEngine looks a name up in the catalog and wraps the data found in a MemoryTable or
 * MemoryProcedure. A MemoryTable walks its rows by position, either row by row or in bulk
 * segments, and logs the data changes made through it. DDL changes what later OpenTable calls
 * find: a created table is added to one list and a dropped one is marked by key. The small classes
 * in the unnamed namespaces plug the same catalog into the engine's hooks for metadata, native
 * queries, column creation and coercion.
 */
#include "MemoryDataEngine.h"
#include "MemoryTableIndex.h"

#include "metadata_source_testing.h"

#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/DSIPropertyUtilities.h"
#include "DSI/DSIResultSetColumns.h"
#include "DSI/DSITypeUtilities.h"
#include "DSI/IBulkProcessor.h"
#include "DSI/IConnection.h"
#include "DSI/IStatement.h"
#include "DSI/DSIResults.h"
#include "DSI/IParameterMetadata.h"

#include <sqlext.h>
#include "SQLEngine/DSIExtColumnFactory.h"
#include "SQLEngine/DSIExtCustomBehaviorProvider.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExtMetadataHelper.h"
#include "SQLEngine/DSIExtNativeResultSet.h"
#include "SQLEngine/DSIExtProcedure.h"
#include "SQLEngine/DSIExtTypeInfoMetadataSource.h"
#include "SQLEngine/IIndexMetadata.h"
#include "SQLEngine/TableSpecification.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SqlData.h"

#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace FerrowTest {

using Tavro::DSI::DSIMetadataSource;
using Tavro::DSI::DSIMetadataTableID;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;
using Tavro::Support::tavro_wstring;

// Adds empty tables after those of Sample, each with the same integer columns. With in_columns 3
// the names are c0, c1 and c2. Catalog and schema names are left empty, so a lookup must ask for
// them that way.
std::shared_ptr<MemoryCatalog> MemoryCatalog::SampleWithIntegerTables(const std::vector<std::wstring>& in_tables,
                                                                      size_t in_columns)
{
    auto catalog = Sample();
    std::vector<std::wstring> names;
    for (size_t column = 0; column < in_columns; ++column)
    {
        names.push_back(L"c" + std::to_wstring(column));
    }
    // One type per column name, because MemoryTable pairs names and types by position.
    const std::vector<MemoryColumnType> types(in_columns, MemoryColumnType{SQL_INTEGER});
    for (const std::wstring& table : in_tables)
    {
        catalog->m_tables.push_back({L"", L"", table, names, {}, types});
    }
    return catalog;
}

// Builds a fresh catalog on each call, so a test may change its copy without affecting another's.
std::shared_ptr<MemoryCatalog> MemoryCatalog::Sample()
{
    auto catalog = std::make_shared<MemoryCatalog>();
    catalog->m_types = {{L"BIGINT", SQL_BIGINT},
                        {L"BOOLEAN", SQL_BIT},
                        {L"DATE", SQL_TYPE_DATE},
                        {L"DECIMAL", SQL_DECIMAL},
                        {L"DOUBLE", SQL_DOUBLE},
                        {L"INT", SQL_INTEGER},
                        {L"INTEGER", SQL_INTEGER},
                        {L"SMALLINT", SQL_SMALLINT},
                        {L"STRING", SQL_WVARCHAR},
                        {L"VARCHAR", SQL_VARCHAR},
                        {L"TIMESTAMP", SQL_TYPE_TIMESTAMP},
                        {L"BINARY", SQL_BINARY},
                        {L"INTERVAL DAY TO SECOND", SQL_INTERVAL_DAY_TO_SECOND},
                        {L"INTERVAL DAY TO HOUR", SQL_INTERVAL_DAY_TO_HOUR}};
    // The rows are plain text and no column types are given, so MemoryTable reports these columns
    // as SQL_WVARCHAR, the ids included.
    catalog->m_tables = {
        {L"SPARK", L"default", L"people", {L"id", L"name"}, {{L"1", L"Ada"}, {L"2", L"Grace"}}},
        {L"SPARK", L"default", L"orders", {L"id", L"person_id", L"item"}, {{L"10", L"1", L"book"}}},
    };
    return catalog;
}

namespace {

// An index of a memory table over its select columns.
class MemoryIndex : public Tavro::SQLEngine::IIndexMetadata
{
public:
    // Keeps a reference to in_data, which must therefore outlive the index. The pairs in m_columns
    // hold a column position first, which must be valid in in_columns.
    MemoryIndex(const MemoryIndexData& in_data, const MemoryTableData& in_table, Tavro::DSI::IColumns& in_columns)
        : m_data(in_data), m_name(in_data.m_name)
    {
        for (const auto& column : in_data.m_columns)
        {
            m_columns.TakeOwnership(new Tavro::SQLEngine::DSIExtIndexColumn(in_columns.GetColumn(column.first),
                                                                            column.second));
        }
        // Left null for an index that can't be used, and GetUseableIndexMetadata then returns
        // null: the index is described but offers nothing to open.
        if (in_data.m_isUseable)
        {
            m_useable = std::make_unique<MemoryUseableIndex>(in_data, in_table, in_columns);
        }
    }

    const Tavro::SQLEngine::IUseableIndexMetadata* GetUseableIndexMetadata() const override { return m_useable.get(); }
    const std::vector<Tavro::SQLEngine::DSIExtIndexColumn*>& GetIndexColumns() const override
    {
        return m_columns.GetVector();
    }
    const tavro_wstring& GetName() const override { return m_name; }
    int16_t GetType() const override { return m_data.m_type; }
    bool IsPrimaryKey() const override { return m_data.m_isPrimaryKey; }
    bool IsUnique() const override { return m_data.m_isUnique; }

private:
    const MemoryIndexData& m_data;
    tavro_wstring m_name;
    Tavro::Support::AutoVector<Tavro::SQLEngine::DSIExtIndexColumn> m_columns;
    std::unique_ptr<MemoryUseableIndex> m_useable;
};

// The tables of the catalog in their order.
class MemoryMetadataHelper : public Tavro::SQLEngine::DSIExtMetadataHelper
{
public:
    // Shares ownership of the catalog, so the helper can outlive the engine that made it. Tables
    // and procedures have separate cursors that only move forward, so a second listing needs a new
    // helper.
    explicit MemoryMetadataHelper(std::shared_ptr<MemoryCatalog> in_catalog) : m_catalog(std::move(in_catalog)) {}

    bool GetNextProcedure(Tavro::SQLEngine::_Identifier& out_identifier) override
    {
        // At the end the identifier is left as the caller passed it and the cursor stays put, so
        // further calls keep answering false.
        if (m_nextProcedure >= m_catalog->m_procedures.size())
        {
            return false;
        }
        const MemoryProcedureData& procedure = m_catalog->m_procedures[m_nextProcedure++];
        out_identifier.m_catalog = tavro_wstring(procedure.m_catalog);
        out_identifier.m_schema = tavro_wstring(procedure.m_schema);
        out_identifier.m_name = tavro_wstring(procedure.m_name);
        return true;
    }
    bool GetNextTable(Tavro::SQLEngine::_Identifier& out_identifier) override
    {
        if (m_next >= m_catalog->m_tables.size())
        {
            return false;
        }
        const MemoryTableData& table = m_catalog->m_tables[m_next++];
        // An empty catalog name is passed on as a default-constructed string instead of one built
        // from empty text. The schema name gets no such treatment.
        out_identifier.m_catalog = table.m_catalog.empty() ? tavro_wstring() : tavro_wstring(table.m_catalog);
        out_identifier.m_schema = tavro_wstring(table.m_schema);
        out_identifier.m_name = tavro_wstring(table.m_name);
        return true;
    }

private:
    std::shared_ptr<MemoryCatalog> m_catalog;
    size_t m_next = 0;
    size_t m_nextProcedure = 0;
};

// One parameter of a memory procedure.
class MemoryParameter : public Tavro::DSI::IParameterMetadata
{
public:
    // The connection's factory builds the type metadata once, and the length, precision, scale,
    // radix and encoding answers are read from it. in_data is held by reference and must outlive
    // the parameter.
    MemoryParameter(Tavro::DSI::IConnection& in_connection, const MemoryProcedureData::Parameter& in_data,
                    uint16_t in_number)
        : m_data(in_data),
          m_number(in_number),
          m_metadata(in_connection.GetSqlTypeMetadataFactory()->CreateNewSqlTypeMetadata(in_data.m_sqlType))
    {
    }

    int32_t GetIntervalPrecision() override { return 0; }
    uint32_t GetLength() override { return static_cast<uint32_t>(m_metadata->GetLengthOrIntervalPrecision()); }
    tavro_wstring GetName() override { return tavro_wstring(m_data.m_name); }
    int32_t GetNumPrecRadix() override { return m_metadata->GetNumPrecRadix(); }
    Tavro::DSI::DSIParameterType GetParameterType() override { return m_data.m_type; }
    int16_t GetPrecision() override { return m_metadata->GetPrecision(); }
    int16_t GetScale() override { return m_metadata->GetScale(); }
    Tavro::Support::EncodingType GetEncoding() override { return m_metadata->GetEncoding(); }
    int16_t GetSqlType() override { return m_data.m_sqlType; }
    Tavro::DSI::DSINullable IsNullable() override { return Tavro::DSI::DSI_NULLABLE; }
    bool IsUnsigned() override { return false; }
    uint16_t GetParameterNumber() override { return m_number; }
    bool IsCaseSensitive() override { return false; }
    bool IsUnnamed() override { return false; }
    Tavro::Support::SqlTypeMetadata* GetMetadata() const override { return m_metadata.Get(); }
    bool HasDefaultValue() override { return m_data.m_hasDefault; }

private:
    const MemoryProcedureData::Parameter& m_data;
    uint16_t m_number;
    AutoPtr<Tavro::Support::SqlTypeMetadata> m_metadata;
};

// A memory procedure: it runs nothing and has no results of its own.
class MemoryProcedure : public Tavro::SQLEngine::DSIExtProcedure
{
public:
    // Sets up results and parameters at construction, so Execute has nothing left to do. The
    // catalog is used just here, to turn the table positions of m_resultTables into result sets.
    MemoryProcedure(Tavro::DSI::IConnection& in_connection, const MemoryProcedureData& in_data,
                    const MemoryCatalog& in_catalog)
        : DSIExtProcedure(tavro_wstring(in_data.m_catalog), tavro_wstring(in_data.m_schema),
                          tavro_wstring(in_data.m_name))
    {
        // Without result tables m_results stays null and DoGetResults returns null, which differs
        // from returning an empty list of results.
        if (!in_data.m_resultTables.empty())
        {
            m_results = AutoPtr<Tavro::DSI::DSIResults>(new Tavro::DSI::DSIResults());
            for (const size_t table : in_data.m_resultTables)
            {
                // A position outside the catalog's tables raises std::out_of_range from at(), so a
                // wrong script fails when the procedure is opened.
                m_results->AddResult(new MemoryTable(in_connection, in_catalog.m_tables.at(table)));
            }
        }
        for (const MemoryProcedureData::Parameter& parameter : in_data.m_parameters)
        {
            // The number is the count of parameters owned before this one, so the first gets 0 and
            // the second 1.
            m_owned.TakeOwnership(
                new MemoryParameter(in_connection, parameter, static_cast<uint16_t>(m_owned.size())));
        }
        // m_parameters holds plain pointers to the objects m_owned keeps alive. It exists because
        // GetParameters must hand out a pointer to a modifiable vector.
        m_parameters = m_owned.GetVector();
    }

    void Execute(std::vector<Tavro::SQLEngine::DSIExtParameterValue>*) override {}
    std::vector<Tavro::DSI::IParameterMetadata*>* GetParameters() override
    {
        // A procedure without parameters answers null, not a pointer to an empty vector. The
        // pointer leads to a member, so it is good only while the procedure lives.
        return m_parameters.empty() ? nullptr : &m_parameters;
    }

protected:
    Tavro::DSI::IResults* DoGetResults() override { return m_results.Get(); }

private:
    AutoPtr<Tavro::DSI::DSIResults> m_results;
    Tavro::Support::AutoVector<Tavro::DSI::IParameterMetadata> m_owned;
    std::vector<Tavro::DSI::IParameterMetadata*> m_parameters;
};

// The engine's standard type information, every type reported once.
class MemoryTypeInfoSource : public Tavro::SQLEngine::DSIExtTypeInfoMetadataSource
{
public:
    using DSIExtTypeInfoMetadataSource::DSIExtTypeInfoMetadataSource;

protected:
    int32_t PrepareType(Tavro::SQLEngine::SqlTypeInfo&) override { return 1; }
};

} // namespace

// Turns the table's description into engine columns, then adds the indexes and the needed-data
// marks. io_ddlLog may be null: CreateIndex and DropIndex then go to the base class instead of
// being logged.
MemoryTable::MemoryTable(Tavro::DSI::IConnection& in_connection, const MemoryTableData& in_data,
                         MemoryCatalog* io_ddlLog)
    : m_data(in_data),
      m_ddlLog(io_ddlLog),
      m_columns(new Tavro::DSI::DSIResultSetColumns()),
      m_position(0),
      m_isStarted(false)
{
    // Compares the two pointers, not the contents. Reads go through m_typedRows, so changes
    // written to some other set of rows would never be seen by a scan.
    if (in_data.m_writableRows && (in_data.m_writableRows != in_data.m_typedRows))
    {
        throw std::invalid_argument("writable rows other than the table's rows");
    }
    auto* columns = static_cast<Tavro::DSI::DSIResultSetColumns*>(m_columns.Get());
    for (size_t position = 0; position < in_data.m_columns.size(); ++position)
    {
        // Types may be given for the leading columns only. With three names and one type, the
        // second and third columns become SQL_WVARCHAR.
        MemoryColumnType type =
            (position < in_data.m_columnTypes.size()) ? in_data.m_columnTypes[position] : MemoryColumnType{SQL_WVARCHAR};
        if (in_data.m_typedRows)
        {
            // Typed rows decide the SQL type over m_columnTypes, since their bytes are stored in
            // that type's layout. The other attributes of the given type still apply. Typed rows
            // with fewer columns than there are names raise std::out_of_range.
            type.m_sqlType = in_data.m_typedRows->m_columns.at(position).m_sqlType;
        }
        AutoPtr<Tavro::DSI::DSIColumnMetadata> metadata(new Tavro::DSI::DSIColumnMetadata());
        metadata->m_catalogName = tavro_wstring(in_data.m_catalog);
        metadata->m_schemaName = tavro_wstring(in_data.m_schema);
        metadata->m_tableName = tavro_wstring(in_data.m_name);
        metadata->m_name = tavro_wstring(in_data.m_columns[position]);
        // The label starts out equal to the name, and a column with an empty name is flagged as
        // unnamed.
        metadata->m_label = metadata->m_name;
        metadata->m_unnamed = in_data.m_columns[position].empty();
        metadata->m_nullable = type.m_nullable;
        metadata->m_sortable = type.m_isSortable;
        AutoPtr<Tavro::Support::SqlTypeMetadata> sqlType =
            in_connection.GetSqlTypeMetadataFactory()->CreateNewSqlTypeMetadata(type.m_sqlType);
        // Zero means no length was given and keeps the factory's default. A given length has to be
        // set in both places, the type metadata and the column metadata.
        if (0 != type.m_length)
        {
            sqlType->SetLengthOrIntervalPrecision(type.m_length);
            metadata->m_charOrBinaryLength = static_cast<uint32_t>(type.m_length);
        }
        if (Tavro::Support::ENC_INVALID != type.m_encoding)
        {
            sqlType->SetEncoding(type.m_encoding);
        }
        // Here a negative number means not given, because 0 is a meaningful precision or scale.
        // With precision 10 and scale 0 both setters run; with -1 the factory's default stays.
        if (type.m_precision >= 0)
        {
            sqlType->SetPrecision(type.m_precision);
        }
        if (type.m_scale >= 0)
        {
            sqlType->SetScale(type.m_scale);
        }
        sqlType->SetUserDataType(type.m_userDataType);
        sqlType->SetIsLengthUnbounded(type.m_isLengthUnbounded);
        // Both objects are moved into the column, so any further setting has to come before this
        // line.
        columns->AddColumn(
            AutoPtr<Tavro::DSI::IColumn>(new Tavro::DSI::DSIResultSetColumn(std::move(sqlType), std::move(metadata))));
    }
    // Must follow the column loop: MemoryIndex fetches its columns from m_columns by position as
    // it is built.
    for (const MemoryIndexData& index : in_data.m_indexes)
    {
        AddIndex(AutoPtr<Tavro::SQLEngine::IIndexMetadata>(new MemoryIndex(index, in_data, *m_columns)));
    }
    for (const uint16_t column : in_data.m_neededColumns)
    {
        SetDataNeeded(column, true);
    }
}

// Adds one cell at the end of the column. in_length counts only for character columns; for a
// fixed-width one in_bytes must hold m_width bytes. For a NULL in_bytes is never read.
void MemoryTypedColumn::Append(const void* in_bytes, size_t in_length, bool in_isNull)
{
    m_isNull.push_back(in_isNull);
    m_nullCount += in_isNull ? 1 : 0;
    if (IsCharacter())
    {
        if (!in_isNull)
        {
            const auto* bytes = static_cast<const unsigned char*>(in_bytes);
            m_bytes.insert(m_bytes.end(), bytes, bytes + in_length);
        }
        // Character values lie back to back and m_ends holds the end of each. A NULL adds no bytes
        // but still gets its entry: "ab", NULL, "c" gives the ends 2, 2, 3. Without that entry the
        // later rows would be shifted by one.
        m_ends.push_back(m_bytes.size());
        return;
    }
    const size_t start = m_bytes.size();
    // A NULL still takes up a full, zero-filled cell, so that row n begins at n * m_width whatever
    // came before it.
    m_bytes.resize(start + m_width);
    if (!in_isNull)
    {
        std::memcpy(m_bytes.data() + start, in_bytes, m_width);
    }
}

namespace {

// An integer value as its decimal digits, any other as its bytes.
std::string WrittenText(Tavro::Support::SqlData& in_value)
{
    const int16_t type = in_value.GetMetadata()->GetSqlType();
    if (SQL_INTEGER == type)
    {
        int32_t number = 0;
        // Copied out instead of read through a cast pointer, which would need the buffer to be
        // aligned for the integer.
        std::memcpy(&number, in_value.GetBuffer(), sizeof(number));
        return std::to_string(number);
    }
    if (SQL_BIGINT == type)
    {
        int64_t number = 0;
        std::memcpy(&number, in_value.GetBuffer(), sizeof(number));
        return std::to_string(number);
    }
    return std::string(static_cast<const char*>(in_value.GetBuffer()), in_value.GetLength());
}

} // namespace

// Hands out one cell of a typed column. in_row isn't checked here, so the caller must pass a row
// the column has. The result is false for a NULL and for a fixed-width value, which is delivered
// whole; for character data it is the utility's answer about this piece.
bool RetrieveTypedCell(const MemoryTypedColumn& in_column, uint64_t in_row, Tavro::Support::SqlData* io_data,
                       int64_t in_offset, int64_t in_maxSize)
{
    if (in_column.m_isNull[in_row])
    {
        io_data->SetNull(true);
        return false;
    }
    if (!in_column.IsCharacter())
    {
        // in_offset and in_maxSize play no part for fixed-width values: the io_data buffer must
        // have room for m_width bytes.
        std::memcpy(io_data->GetBuffer(), in_column.m_bytes.data() + in_row * in_column.m_width, in_column.m_width);
        return false;
    }
    // A value begins where the one before it ends. With the ends 2, 2, 3, row 2 starts at 2 and is
    // 3 - 2 = 1 byte long. Row 0 has no predecessor and starts at 0.
    const uint64_t start = (0 == in_row) ? 0 : in_column.m_ends[in_row - 1];
    return Tavro::DSI::DSITypeUtilities::OutputVarBinaryData(in_column.m_bytes.data() + start,
                                                              in_column.m_ends[in_row] - start, io_data, in_offset,
                                                              in_maxSize);
}

MemoryTable::~MemoryTable() = default;

// Leaves m_position alone. Clearing m_isStarted is enough, since the next MoveToNextRow then
// begins at row 0 again.
void MemoryTable::DoCloseCursor()
{
    ++m_closeCount;
    m_isStarted = false;
}

// Has the same effect on the scan as closing the cursor but its own counter, so a test can tell a
// rewind from a close.
void MemoryTable::MoveToBeforeFirstRow()
{
    ++m_rewindCount;
    m_isStarted = false;
}

// The first call of a scan goes to row 0 and later ones go one further. With a scan end of 3 and
// row 1 deleted, the calls reach rows 0 and 2, then position 3 with the answer false. Further
// calls stay there and answer false again.
bool MemoryTable::MoveToNextRow()
{
    ++m_stepCount;
    if (!m_isStarted)
    {
        // The counter is optional and sits behind a pointer in the table data, so it adds up over
        // the scans made through that data. It goes up at the first step of a scan and not at the
        // rewind.
        if (m_data.m_passCount)
        {
            ++*m_data.m_passCount;
        }
        m_isStarted = true;
        m_position = 0;
        // The row count is noted as the scan starts, so rows added later do not alter this figure.
        m_scanRows = RowCount();
    }
    else if (m_position < ScanEnd())
    {
        ++m_position;
    }
    // Rows deleted in the batch under way are passed over.
    while ((m_position < ScanEnd()) && (0 != m_deletedRows.count(m_position)))
    {
        ++m_position;
    }
    return m_position < ScanEnd();
}

// Reads one cell of the current row, from the typed rows if the table has them and otherwise from
// the text rows. A long character value can be fetched in pieces by offset and maximum size.
bool MemoryTable::RetrieveData(uint16_t in_column, Tavro::Support::SqlData* io_data, int64_t in_offset,
                               int64_t in_maxSize)
{
    ++m_retrieveCount;
    // After the last row the position equals the row count, so a read there raises the exception.
    // In an empty table any read does, as position 0 is already at the end.
    if (m_position >= RowCount())
    {
        throw std::out_of_range("no current row");
    }
    if (m_data.m_typedRows)
    {
        return RetrieveTypedCell(m_data.m_typedRows->m_columns.at(in_column), m_position, io_data, in_offset,
                                 in_maxSize);
    }
    const tavro_wstring& cell = m_data.m_rows.at(m_position).at(in_column);
    if (cell.IsNull())
    {
        io_data->SetNull(true);
        return false;
    }
    return Tavro::DSI::DSITypeUtilities::OutputWVarCharStringData(cell, io_data, in_offset, in_maxSize);
}

// True even when the count is not known; GetRowCount then answers ROW_COUNT_UNKNOWN, so a caller
// has to be ready for that value.
bool MemoryTable::HasRowCount()
{
    return true;
}

uint64_t MemoryTable::GetRowCount()
{
    return m_data.m_isRowCountKnown ? RowCount() : Tavro::DSI::IResult::ROW_COUNT_UNKNOWN;
}

// Answers for the table as a whole and leaves io_columns unchanged: one column outside the typed
// rows makes the answer false. An empty set gets true if the first test is passed.
bool MemoryTable::IsBulkFetchSupported(std::set<uint32_t>& io_columns)
{
    // Text rows have no column buffers to point into. Writable tables are refused because
    // BulkFetch, unlike MoveToNextRow, does not pass over rows marked in m_deletedRows.
    if (!m_data.m_typedRows || HasBookmarkSource() || m_data.m_writableRows)
    {
        return false;
    }
    const size_t columnCount = m_data.m_typedRows->m_columns.size();
    return std::all_of(io_columns.begin(), io_columns.end(),
                       [columnCount](uint32_t in_column) { return in_column < columnCount; });
}

// Delivers up to in_rowsetSize rows from behind the current position and returns how many. With
// 2500 rows and a rowset of 1000, the calls return 1000, 1000, 500 and then 0, leaving the
// position at 999, 1999, 2499 and 2500.
uint64_t MemoryTable::BulkFetch(uint64_t in_rowsetSize, const std::vector<Tavro::DSI::IBulkProcessor*>& in_processors)
{
    if (!m_data.m_typedRows || HasBookmarkSource())
    {
        throw std::logic_error("no bulk fetch here");
    }
    // Returns before anything is touched, so asking for no rows neither starts a scan nor counts
    // as a pass.
    if (0 == in_rowsetSize)
    {
        return 0;
    }
    const uint64_t rowCount = RowCount();
    // Has to come before m_isStarted is set below, or the pass would never be counted.
    if (!m_isStarted && m_data.m_passCount)
    {
        ++*m_data.m_passCount;
    }
    // m_position is the last row already delivered, so the next one is behind it. Once the
    // position is the row count, adding 1 would go past the end; the cap keeps the subtraction in
    // the next line from wrapping around.
    const uint64_t first = !m_isStarted ? 0 : std::min(m_position + 1, rowCount);
    const uint64_t rows = std::min(in_rowsetSize, rowCount - first);
    // Cuts the rowset into pieces of at most BULK_SEGMENT_ROWS. Each piece goes to all processors
    // before the next one starts, so the columns advance together. When rows is 0 the loop body
    // doesn't run and no processor is called.
    for (uint64_t start = first; start < first + rows; start += BULK_SEGMENT_ROWS)
    {
        const uint64_t count = std::min(BULK_SEGMENT_ROWS, first + rows - start);
        for (Tavro::DSI::IBulkProcessor* processor : in_processors)
        {
            // A processor names its own column, so the order of in_processors need not follow the
            // table's columns.
            DeliverSegment(m_data.m_typedRows->m_columns.at(processor->GetColumnIndex()), start, count, *processor);
        }
    }
    // On the last row delivered, or past the end as a move there leaves it.
    m_isStarted = true;
    // With no rows left the position is put past the end, where RetrieveData refuses to read. The
    // case is separate because first + rows - 1 would name the last row, or wrap around in an
    // empty table.
    m_position = (0 == rows) ? rowCount : first + rows - 1;
    m_currentRow += static_cast<int64_t>(rows);
    return rows;
}

// Describes a run of rows to the processor without copying the values: the segment points into the
// column's own bytes. The lengths or pairs are in member vectors that the next call overwrites, so
// a segment is valid only during Process.
void MemoryTable::DeliverSegment(const MemoryTypedColumn& in_column, uint64_t in_first, uint64_t in_count,
                                 Tavro::DSI::IBulkProcessor& io_processor)
{
    using Tavro::Support::AbstractColumnSegment;
    AbstractColumnSegment segment{};
    segment.m_rowCount = in_count;
    if (!in_column.IsCharacter())
    {
        // Without NULLs every length is the width: one length for all rows.
        const bool hasNulls = 0 != in_column.m_nullCount;
        // Looks at NULLs in the whole column, not in this run. A column with a single NULL
        // anywhere gets one length per row in each segment.
        m_segmentLengths.assign(hasNulls ? in_count : 1, in_column.m_width);
        for (uint64_t row = 0; hasNulls && row < in_count; ++row)
        {
            if (in_column.m_isNull[in_first + row])
            {
                m_segmentLengths[row] = AbstractColumnSegment::NULL_LENGTH;
            }
        }
        segment.m_kind = AbstractColumnSegment::STRIDED;
        // The last value is the step between lengths. It is 0 without NULLs, so all rows read the
        // same single entry, and the size of one int64_t otherwise. For a width of 4 and in_first
        // 1000 the data starts at byte 4000.
        segment.m_strided = {in_column.m_bytes.data() + in_first * in_column.m_width, in_column.m_width,
                             m_segmentLengths.data(), hasNulls ? static_cast<int64_t>(sizeof(int64_t)) : 0};
        io_processor.Process(segment);
        return;
    }
    m_segmentPairs.clear();
    for (uint64_t row = in_first; row < in_first + in_count; ++row)
    {
        // Finds the value the way RetrieveTypedCell does. A NULL and an empty string both have
        // equal start and end, so NULL_LENGTH is what tells them apart.
        const uint64_t start = (0 == row) ? 0 : in_column.m_ends[row - 1];
        m_segmentPairs.push_back({in_column.m_bytes.data() + start,
                                  in_column.m_isNull[row] ? AbstractColumnSegment::NULL_LENGTH
                                                          : static_cast<int64_t>(in_column.m_ends[row] - start)});
    }
    segment.m_kind = AbstractColumnSegment::PAIR;
    // Taken after the loop, because push_back may move the vector's storage while it grows.
    segment.m_pairs = m_segmentPairs.data();
    io_processor.Process(segment);
}

Tavro::DSI::IColumns* MemoryTable::GetSelectColumns()
{
    return m_columns.Get();
}

void MemoryTable::GetCatalogName(tavro_wstring& out_name)
{
    out_name = tavro_wstring(m_data.m_catalog);
}

void MemoryTable::GetSchemaName(tavro_wstring& out_name)
{
    out_name = tavro_wstring(m_data.m_schema);
}

void MemoryTable::GetTableName(tavro_wstring& out_name)
{
    out_name = tavro_wstring(m_data.m_name);
}

uint32_t MemoryTable::GetBookmarkSize()
{
    return m_data.m_bookmarkSize;
}

// The bookmark is the raw bytes of the row position, so out_bookmark needs room for
// sizeof(m_position) bytes. It stays meaningful while rows keep their positions.
void MemoryTable::GetBookmark(unsigned char* out_bookmark)
{
    std::memcpy(out_bookmark, &m_position, sizeof(m_position));
}

// Takes the bytes GetBookmark wrote. The answer is false when the position lies at or past the row
// count.
bool MemoryTable::GotoBookmark(const unsigned char* in_bookmark)
{
    if (m_data.m_jumpCount)
    {
        ++*m_data.m_jumpCount;
    }
    std::memcpy(&m_position, in_bookmark, sizeof(m_position));
    // A jump may be the first move on the table. The row count is then noted here, as
    // MoveToNextRow does it only when it starts the scan itself.
    if (!m_isStarted)
    {
        m_scanRows = RowCount();
    }
    // Without this the next MoveToNextRow would begin at row 0 instead of going on behind the
    // bookmarked row.
    m_isStarted = true;
    return m_position < RowCount();
}

// Starts a new pending row with one blank cell per column for the WriteData calls that follow.
// m_isAppending sets it apart from a change to the current row.
void MemoryTable::AppendRow()
{
    m_dmlCalls.push_back("Append");
    m_pendingRow.assign(m_data.m_columns.size(), PendingCell());
    m_isAppending = true;
}

void MemoryTable::DeleteRow()
{
    m_dmlCalls.push_back("Delete");
    if (m_data.m_writableRows)
    {
        // Marks the row instead of removing it, so the positions of the other rows hold during the
        // batch. The insert fails for a row already marked, so deleting one row twice raises the
        // same exception as deleting past the end.
        if ((m_position >= ScanEnd()) || !m_deletedRows.insert(m_position).second)
        {
            throw std::out_of_range("no current row");
        }
    }
}

// Writes the batch's arguments into the call log. A row count of 2 with columns 0 and 3 gives an
// entry ending in ",2,[0,3])", and no columns give "[]".
void MemoryTable::OnStartDMLBatch(DMLType in_type, uint64_t in_rowCount, const std::vector<uint16_t>& in_columns)
{
    std::string columns;
    for (const uint16_t column : in_columns)
    {
        columns += (columns.empty() ? "" : ",") + std::to_string(column);
    }
    m_dmlCalls.push_back("Start(" + std::to_string(in_type) + "," + std::to_string(in_rowCount) + ",[" + columns +
                         "])");
}

// Logs the call before the collected changes are finished. The result argument is left as it came.
void MemoryTable::OnFinishDMLBatch(AutoPtr<Tavro::DSI::IResult>&)
{
    m_dmlCalls.push_back("Finish");
    FinishChanges();
}

// Opens a change to the current row. The pending cells are replaced by blank ones, so nothing
// written for an earlier row is carried over.
void MemoryTable::OnStartRowUpdate()
{
    m_dmlCalls.push_back("StartRow");
    m_pendingRow.assign(m_data.m_columns.size(), PendingCell());
    m_isAppending = false;
}

// Must come after the WriteData calls of the row, because the pending cells are applied here.
void MemoryTable::OnFinishRowUpdate()
{
    m_dmlCalls.push_back("FinishRow");
    ApplyRowWrite();
}

// Logs one written value and collects it in the pending row. Column 2 gives "W2=DEFAULT",
// "W2=NULL" or, for the text abc at offset 0, "W2@0=abc". The answer is always false.
bool MemoryTable::WriteData(uint16_t in_column, Tavro::Support::SqlData* in_value, int64_t in_offset,
                            bool in_isDefault)
{
    const std::string column = "W" + std::to_string(in_column);
    // There is no cell when no row has been opened or the column is beyond the table's columns.
    // The call is then logged and has no other effect.
    PendingCell* cell = (in_column < m_pendingRow.size()) ? &m_pendingRow[in_column] : nullptr;
    if (cell)
    {
        cell->m_isWritten = true;
        // Starts from NULL, so a default and a NULL need nothing more; the branch that has bytes
        // takes it back.
        cell->m_isNull = true;
    }
    // Tested first, so in_value is not looked at when the default is asked for.
    if (in_isDefault)
    {
        m_dmlCalls.push_back(column + "=DEFAULT");
    }
    else if (in_value->IsNull())
    {
        m_dmlCalls.push_back(column + "=NULL");
    }
    else
    {
        m_dmlCalls.push_back(column + "@" + std::to_string(in_offset) + "=" + WrittenText(*in_value));
        if (cell)
        {
            // A later piece of a long value continues the earlier ones.
            const auto* bytes = static_cast<const unsigned char*>(in_value->GetBuffer());
            // Offset 0 begins the value anew, other offsets append. "abc" at 0 and "de" at 3 make
            // "abcde". The offset is not used to place the bytes, so pieces must come in order.
            if (0 == in_offset)
            {
                cell->m_bytes.clear();
            }
            cell->m_bytes.insert(cell->m_bytes.end(), bytes, bytes + in_value->GetLength());
            cell->m_isNull = false;
        }
    }
    return false;
}

// With a log, the request is only written down: the table's own list of indexes doesn't change.
// The entry names each column with its sort order and ends in "unique" for a unique index.
void MemoryTable::CreateIndex(const tavro_wstring& in_name,
                              std::vector<Tavro::SQLEngine::DSIExtIndexColumn>& io_columns,
                              const tavro_wstring& in_options, bool in_isUnique)
{
    if (!m_ddlLog)
    {
        DSIExtSimpleResultSet::CreateIndex(in_name, io_columns, in_options, in_isUnique);
        return;
    }
    std::string columns;
    for (Tavro::SQLEngine::DSIExtIndexColumn& column : io_columns)
    {
        tavro_wstring name;
        column.GetName(name);
        columns += (columns.empty() ? "" : ",") + name.GetAsUTF8() + ":" + std::to_string(column.GetSortOrder());
    }
    m_ddlLog->m_ddlCalls.push_back("CreateIndex " + tavro_wstring(m_data.m_name).GetAsUTF8() + "." +
                                   in_name.GetAsUTF8() + "(" + columns + ") " + in_options.GetAsUTF8() +
                                   (in_isUnique ? " unique" : ""));
}

// Only the useable metadata made by MemoryIndex can be opened here. A null pointer or metadata of
// another class fails the cast and goes to the base class.
AutoPtr<Tavro::SQLEngine::DSIExtIndex> MemoryTable::OpenIndex(const Tavro::SQLEngine::IUseableIndexMetadata* in_index,
                                                               bool in_forUpdate, bool in_isCovering)
{
    const auto* useable = dynamic_cast<const MemoryUseableIndex*>(in_index);
    if (nullptr == useable)
    {
        return DSIExtSimpleResultSet::OpenIndex(in_index, in_forUpdate, in_isCovering);
    }
    return AutoPtr<Tavro::SQLEngine::DSIExtIndex>(new MemoryTableIndex(*this, *useable));
}

void MemoryTable::DropIndex(const Tavro::SQLEngine::IIndexMetadata* in_index)
{
    if (!m_ddlLog)
    {
        DSIExtSimpleResultSet::DropIndex(in_index);
        return;
    }
    // The pointer is kept besides the text so that a test can check which index object was named,
    // not just its name.
    m_ddlLog->m_droppedIndex = in_index;
    m_ddlLog->m_ddlCalls.push_back("DropIndex " + tavro_wstring(m_data.m_name).GetAsUTF8() + "." +
                                   in_index->GetName().GetAsUTF8());
}

namespace {

// Builds the key under which tables are looked up and marked as dropped. The control character
// keeps the parts apart: without it, schema "ab" with table "c" would equal schema "a" with table
// "bc". A null catalog and an empty one give the same key.
std::wstring TableKey(const tavro_wstring& in_catalog, const tavro_wstring& in_schema, const tavro_wstring& in_table)
{
    return (in_catalog.IsNull() ? L"" : in_catalog.GetAsPlatformWString()) + L'\x1f' +
           in_schema.GetAsPlatformWString() + L'\x1f' + in_table.GetAsPlatformWString();
}

// Readable form for the call logs. Lookups use TableKey instead, since names that contain dots
// would run together here.
std::string QualifiedName(const tavro_wstring& in_catalog, const tavro_wstring& in_schema,
                          const tavro_wstring& in_table)
{
    return in_catalog.GetAsUTF8() + "." + in_schema.GetAsUTF8() + "." + in_table.GetAsUTF8();
}

} // namespace

// Turns the specification into table data that OpenTable can find from then on. An integer column
// id and a VARCHAR column name are logged as "(id:4,name:12)", the numbers being the ODBC type
// codes.
void MemoryDataEngine::CreateTable(SharedPtr<Tavro::SQLEngine::TableSpecification> in_specification)
{
    MemoryTableData table{in_specification->GetCatalog().GetAsPlatformWString(),
                          in_specification->GetSchema().GetAsPlatformWString(),
                          in_specification->GetName().GetAsPlatformWString(),
                          {},
                          {}};
    std::string columns;
    Tavro::DSI::IColumns* const specified = in_specification->GetColumns();
    for (uint16_t column = 0; column < specified->GetColumnCount(); ++column)
    {
        tavro_wstring name;
        specified->GetColumn(column)->GetName(name);
        const Tavro::Support::SqlTypeMetadata* type = specified->GetColumn(column)->GetMetadata();
        // Name and type are added in the same pass, so both lists have the same length and order,
        // which MemoryTable relies on.
        table.m_columns.push_back(name.GetAsPlatformWString());
        table.m_columnTypes.push_back({type->GetSqlType(), type->GetLengthOrIntervalPrecision()});
        columns += (columns.empty() ? "" : ",") + name.GetAsUTF8() + ":" + std::to_string(type->GetSqlType());
    }
    m_catalog->m_ddlCalls.push_back(
        "CreateTable " +
        QualifiedName(in_specification->GetCatalog(), in_specification->GetSchema(), in_specification->GetName()) +
        "(" + columns + ")");
    // OpenTable checks the dropped marks before it searches, so a table created again under a
    // dropped name would stay hidden if the mark remained.
    m_catalog->m_droppedTables.erase(
        TableKey(in_specification->GetCatalog(), in_specification->GetSchema(), in_specification->GetName()));
    m_catalog->m_createdTables.push_back(std::move(table));
}

// Logs the request and asks the catalog's callback for a template. Without a callback the answer
// is a null pointer. Nothing is added to m_createdTables here, unlike in CreateTable.
AutoPtr<Tavro::DSI::ITableTemplate>
MemoryDataEngine::BeginCreateTable(SharedPtr<Tavro::SQLEngine::TableSpecification> in_specification)
{
    m_catalog->m_ddlCalls.push_back("BeginCreateTable " + QualifiedName(in_specification->GetCatalog(),
                                                                        in_specification->GetSchema(),
                                                                        in_specification->GetName()));
    return m_catalog->m_tableTemplates ? m_catalog->m_tableTemplates(*in_specification)
                                       : AutoPtr<Tavro::DSI::ITableTemplate>();
}

// Marks the name and keeps the data, so MemoryTables already opened on it still have their rows.
// It isn't checked whether such a table exists.
void MemoryDataEngine::DropTable(const tavro_wstring& in_catalog, const tavro_wstring& in_schema,
                                 const tavro_wstring& in_table, Tavro::SQLEngine::DSIExtTableDropOption in_option)
{
    m_catalog->m_ddlCalls.push_back("DropTable " + QualifiedName(in_catalog, in_schema, in_table) + " " +
                                    std::to_string(in_option));
    m_catalog->m_droppedTables.insert(TableKey(in_catalog, in_schema, in_table));
}

MemoryDataEngine::MemoryDataEngine(Tavro::DSI::IStatement* in_statement, std::shared_ptr<MemoryCatalog> in_catalog,
                                   bool in_setDefaults)
    : DSIExtSqlDataEngine(in_statement, in_setDefaults), m_catalog(std::move(in_catalog))
{
    // Applied after the base constructor, so a switch from the catalog replaces a default set
    // there.
    for (const auto& entry : m_catalog->m_engineSwitches)
    {
        SetProperty(entry.first,
                    Tavro::Support::AttributeData::MakeNewWStringAttributeData(tavro_wstring(entry.second)).Detach());
    }
}

// Builds the rows for the type and table listings from the catalog; other listings get a null
// pointer. Tables made by CreateTable are not among them, since m_tables alone is read.
AutoPtr<DSIMetadataSource> MemoryDataEngine::MakeNewMetadataTable(DSIMetadataTableID in_tableId,
                                                                  Tavro::DSI::DSIMetadataRestrictions& in_restrictions,
                                                                  const tavro_wstring&, const tavro_wstring&, bool)
{
    // Counted before any decision, so CatalogCalls includes requests that were answered with null.
    ++m_catalogCalls[in_tableId];
    if (m_catalog->m_isServedByEngine)
    {
        // In this mode the engine gets the type listing from its own standard source and null for
        // everything else.
        if (Tavro::DSI::DSI_TYPE_INFO_METADATA == in_tableId)
        {
            return AutoPtr<DSIMetadataSource>(new MemoryTypeInfoSource(in_restrictions, IsODBCVersion3()));
        }
        return AutoPtr<DSIMetadataSource>();
    }
    std::vector<SourceRow> rows;
    if (Tavro::DSI::DSI_TYPE_INFO_METADATA == in_tableId)
    {
        for (const MemoryCatalog::TypeRow& type : m_catalog->m_types)
        {
            rows.push_back({{Tavro::DSI::DSI_TYPE_NAME_COLUMN_TAG, type.m_name.c_str()},
                            {Tavro::DSI::DSI_DATA_TYPE_COLUMN_TAG, type.m_sqlType}});
        }
    }
    else if (Tavro::DSI::DSI_TABLE_METADATA == in_tableId)
    {
        for (const MemoryTableData& table : m_catalog->m_tables)
        {
            rows.push_back({{Tavro::DSI::DSI_CATALOG_NAME_COLUMN_TAG, table.m_catalog.c_str()},
                            {Tavro::DSI::DSI_SCHEMA_NAME_COLUMN_TAG, table.m_schema.c_str()},
                            {Tavro::DSI::DSI_TABLE_NAME_COLUMN_TAG, table.m_name.c_str()},
                            {Tavro::DSI::DSI_TABLE_TYPE_COLUMN_TAG, L"TABLE"}});
        }
    }
    else
    {
        return AutoPtr<DSIMetadataSource>();
    }
    return AutoPtr<DSIMetadataSource>(new RowsSource(in_restrictions, std::move(rows)));
}

// Replaces the special-columns answer when the catalog has a script for it, and leaves all other
// results to the base class. The arguments are logged as restrictions, escape character, quote
// character and the identifier flag, separated by "|".
AutoPtr<Tavro::DSI::IResult> MemoryDataEngine::MakeNewMetadataResult(
    DSIMetadataTableID in_tableId, const std::vector<Tavro::Support::Variant>& in_restrictions,
    const tavro_wstring& in_escapeChar, const tavro_wstring& in_identifierQuoteChar, bool in_isMetadataId)
{
    if ((Tavro::DSI::DSI_SPECIAL_COLUMNS_METADATA != in_tableId) || !m_catalog->m_specialColumns)
    {
        return DSIExtSqlDataEngine::MakeNewMetadataResult(in_tableId, in_restrictions, in_escapeChar,
                                                          in_identifierQuoteChar, in_isMetadataId);
    }
    MemorySpecialColumns& script = *m_catalog->m_specialColumns;
    std::string call;
    for (const Tavro::Support::Variant& restriction : in_restrictions)
    {
        // A 16-bit number is logged with a leading "#", so that a test can tell it from the same
        // digits passed as text. A null is logged as "null".
        const bool isNumber = (Tavro::Support::Variant::TYPE_UINT16 == restriction.GetValueType()) ||
                              (Tavro::Support::Variant::TYPE_INT16 == restriction.GetValueType());
        call += std::string(call.empty() ? "" : ",") + (isNumber ? "#" : "") +
                (restriction.GetWStringValue().IsNull() ? std::string("null") : restriction.GetStringValue());
    }
    script.m_calls.push_back(call + "|" + in_escapeChar.GetAsUTF8() + "|" + in_identifierQuoteChar.GetAsUTF8() + "|" +
                             (in_isMetadataId ? "1" : "0"));
    MemoryTableData rows{L"", L"", L"SPECIALCOLUMNS", {L"SCOPE", L"COLUMN_NAME", L"DATA_TYPE"}, {}};
    for (const std::wstring& name : script.m_bestRowID)
    {
        rows.m_rows.push_back({tavro_wstring(L"1"), tavro_wstring(name), tavro_wstring(L"4")});
    }
    // The rows are moved into the script before the table is made over them, because the local
    // variable is gone when the result is read.
    script.m_results.push_back(std::move(rows));
    return AutoPtr<Tavro::DSI::IResult>(new MemoryTable(*m_statement->GetParentConnection(), script.m_results.back()));
}

// Checks in a fixed order: scripted failure, dropped mark, the catalog's tables, then the created
// ones. An unknown or dropped table gives a null pointer, a scripted failure an exception.
SharedPtr<Tavro::SQLEngine::DSIExtResultSet> MemoryDataEngine::OpenTable(const tavro_wstring& in_catalog,
                                                                         const tavro_wstring& in_schema,
                                                                         const tavro_wstring& in_table,
                                                                         Tavro::SQLEngine::DSIExtTableOpenType in_openType)
{
    // Logged first, so requests that fail or find nothing are recorded too.
    m_catalog->m_openRequests.push_back(in_catalog.GetAsUTF8() + "." + in_schema.GetAsUTF8() + "." +
                                        in_table.GetAsUTF8() + " " + std::to_string(in_openType));
    // Failures are listed by table name alone and so apply in any catalog and schema.
    const auto failure = m_catalog->m_openFailures.find(in_table.GetAsPlatformWString());
    if (m_catalog->m_openFailures.end() != failure)
    {
        throw Tavro::Support::ErrorException(failure->second, 4, tavro_wstring(L"TableOrViewNotFound"), {in_table});
    }
    const std::wstring wanted = TableKey(in_catalog, in_schema, in_table);
    if (0 != m_catalog->m_droppedTables.count(wanted))
    {
        return SharedPtr<Tavro::SQLEngine::DSIExtResultSet>();
    }
    // Indexed on first need: a catalog call opens every table it lists.
    if (m_tablesByName.empty())
    {
        for (const MemoryTableData& table : m_catalog->m_tables)
        {
            // emplace keeps the first of two tables with the same key. The map points into
            // m_tables, so that list must stay as it is afterwards; a table added later would not
            // be found here.
            m_tablesByName.emplace(
                TableKey(tavro_wstring(table.m_catalog), tavro_wstring(table.m_schema), tavro_wstring(table.m_name)),
                &table);
        }
    }
    const MemoryTableData* found = nullptr;
    const auto listed = m_tablesByName.find(wanted);
    if (m_tablesByName.end() != listed)
    {
        found = listed->second;
    }
    // Runs to the end without a break, so the newest created table of that name wins over an older
    // one and over one from m_tables.
    for (const MemoryTableData& created : m_catalog->m_createdTables)
    {
        if (TableKey(tavro_wstring(created.m_catalog), tavro_wstring(created.m_schema),
                     tavro_wstring(created.m_name)) == wanted)
        {
            found = &created;
        }
    }
    if (nullptr == found)
    {
        return SharedPtr<Tavro::SQLEngine::DSIExtResultSet>();
    }
    if (m_catalog->m_isReusingOpenTables)
    {
        // Kept per table data, so repeated opens in this engine share one MemoryTable with its
        // position, counters and logged calls.
        SharedPtr<Tavro::SQLEngine::DSIExtResultSet>& kept = m_openTables[found];
        if (kept.IsNull())
        {
            kept = SharedPtr<Tavro::SQLEngine::DSIExtResultSet>(
                new MemoryTable(*m_statement->GetParentConnection(), *found, m_catalog.get()));
        }
        return kept;
    }
    // Without reuse each open gets its own cursor over the same data. The catalog is passed as the
    // DDL log, so index changes made through the table are recorded there.
    return SharedPtr<Tavro::SQLEngine::DSIExtResultSet>(
        new MemoryTable(*m_statement->GetParentConnection(), *found, m_catalog.get()));
}

SharedPtr<Tavro::SQLEngine::DSIExtProcedure> MemoryDataEngine::OpenProcedure(const tavro_wstring& in_catalog,
                                                                              const tavro_wstring& in_schema,
                                                                              const tavro_wstring& in_procedure)
{
    // Uses the same failure list as OpenTable, so an entry for a name affects a table and a
    // procedure alike; only the message key differs.
    const auto failure = m_catalog->m_openFailures.find(in_procedure.GetAsPlatformWString());
    if (m_catalog->m_openFailures.end() != failure)
    {
        throw Tavro::Support::ErrorException(failure->second, 4, tavro_wstring(L"StoredProcedureNotFound"),
                                             {in_procedure});
    }
    for (const MemoryProcedureData& procedure : m_catalog->m_procedures)
    {
        if ((tavro_wstring(procedure.m_catalog) == in_catalog) && (tavro_wstring(procedure.m_schema) == in_schema) &&
            (tavro_wstring(procedure.m_name) == in_procedure))
        {
            return SharedPtr<Tavro::SQLEngine::DSIExtProcedure>(
                new MemoryProcedure(*m_statement->GetParentConnection(), procedure, *m_catalog));
        }
    }
    // No match gives a null pointer. Among procedures with equal names the first in the catalog is
    // the one opened.
    return SharedPtr<Tavro::SQLEngine::DSIExtProcedure>();
}

// Null when the catalog is set to have no helper. Otherwise each call makes a new one, which lists
// from the beginning.
AutoPtr<Tavro::SQLEngine::DSIExtMetadataHelper> MemoryDataEngine::CreateMetadataHelper()
{
    return m_catalog->m_hasMetadataHelper
               ? AutoPtr<Tavro::SQLEngine::DSIExtMetadataHelper>(new MemoryMetadataHelper(m_catalog))
               : AutoPtr<Tavro::SQLEngine::DSIExtMetadataHelper>();
}

namespace {

// Describes the columns and parameters of a native query from the catalog's
// native data.
class MemoryNativeResultSet : public Tavro::SQLEngine::DSIExtNativeResultSet
{
public:
    // Shares the native data with the catalog, so it stays valid for as long as this result set
    // exists.
    explicit MemoryNativeResultSet(std::shared_ptr<MemoryNativeData> in_data) : m_data(std::move(in_data)) {}

    // The columns take their names from the script and are all SQL_INTEGER; the value list passed
    // in has no influence.
    AutoPtr<Tavro::DSI::IColumns> DescribeResultColumns(Tavro::SQLEngine::AEValueList*) override
    {
        AutoPtr<Tavro::DSI::DSIResultSetColumns> columns(new Tavro::DSI::DSIResultSetColumns(true));
        for (const std::wstring& name : m_data->m_columns)
        {
            AutoPtr<Tavro::DSI::DSIColumnMetadata> metadata(new Tavro::DSI::DSIColumnMetadata());
            metadata->m_name = tavro_wstring(name);
            metadata->m_label = tavro_wstring(name);
            columns->AddColumn(AutoPtr<Tavro::DSI::IColumn>(new Tavro::DSI::DSIColumn(
                Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
                    ->CreateNewSqlTypeMetadata(SQL_INTEGER),
                std::move(metadata))));
        }
        return AutoPtr<Tavro::DSI::IColumns>(columns.Detach());
    }

    void DescribeParameters(Tavro::Support::AutoVector<Tavro::Support::SqlTypeMetadata>& io_parameterMetadata,
                            bool) override
    {
        // Stops at the shorter of the two lists. With the types NO_TYPE, 0, SQL_VARCHAR and four
        // parameters, the first loses its metadata, the second keeps what it had, the third
        // becomes a VARCHAR and the fourth is not touched.
        for (size_t index = 0; (index < io_parameterMetadata.size()) && (index < m_data->m_parameterTypes.size());
             ++index)
        {
            const int16_t type = m_data->m_parameterTypes[index];
            if (MemoryNativeData::NO_TYPE == type)
            {
                io_parameterMetadata.Reset(index, nullptr);
            }
            else if (0 != type)
            {
                io_parameterMetadata.Reset(
                    index, Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
                               ->CreateNewSqlTypeMetadata(type)
                               .Detach());
            }
        }
    }

private:
    std::shared_ptr<MemoryNativeData> m_data;
};

// The engine's column factory, recording each call in the catalog first.
class RecordingColumnFactory : public Tavro::SQLEngine::DSIExtColumnFactory
{
public:
    RecordingColumnFactory(Tavro::SQLEngine::DSIExtSqlDataEngine* in_dataEngine, MemoryCatalog& io_catalog)
        : DSIExtColumnFactory(in_dataEngine), m_catalog(io_catalog)
    {
    }

    // Records the request before passing it on, so one that fails in the base class is in the log
    // too. The type parameters stand in brackets after the type name, as in "DECIMAL(10,2)", and
    // the nullable value comes last as a number.
    AutoPtr<Tavro::DSI::DSIResultSetColumn> CreateColumn(const tavro_wstring& in_catalog,
                                                         const tavro_wstring& in_schema,
                                                         const tavro_wstring& in_table,
                                                         const tavro_wstring& in_column,
                                                         const tavro_wstring& in_typeName,
                                                         const std::vector<tavro_wstring>& in_typeParameters,
                                                         Tavro::DSI::DSINullable in_nullable) override
    {
        std::string call = in_catalog.GetAsUTF8() + "." + in_schema.GetAsUTF8() + "." + in_table.GetAsUTF8() + "." +
                           in_column.GetAsUTF8() + " " + in_typeName.GetAsUTF8();
        for (size_t index = 0; index < in_typeParameters.size(); ++index)
        {
            call += (0 == index ? "(" : ",") + in_typeParameters[index].GetAsUTF8();
        }
        call += (in_typeParameters.empty() ? " " : ") ") + std::to_string(in_nullable);
        m_catalog.m_columnFactoryCalls.push_back(call);
        return DSIExtColumnFactory::CreateColumn(in_catalog, in_schema, in_table, in_column, in_typeName,
                                                 in_typeParameters, in_nullable);
    }

private:
    MemoryCatalog& m_catalog;
};

// Puts the in-memory classes into the places the base class reserves for the engine's helpers.
// GetMemoryCoercionHandler and GetMemorySupportedConversions depend on this for their casts.
class MemoryBehaviorProvider : public Tavro::SQLEngine::DSIExtCustomBehaviorProvider
{
public:
    explicit MemoryBehaviorProvider(MemoryCatalog& io_catalog) : m_catalog(io_catalog) {}

    void InitializeCoercionHandler() override { m_coercionHandler.Attach(new MemoryCoercionHandler()); }
    void InitializeSupportedConversions() override { m_supportedConversions.Attach(new MemorySupportedConversions()); }
    void InitializeColumnFactory(Tavro::SQLEngine::DSIExtSqlDataEngine* in_dataEngine) override
    {
        m_columnFactory.Attach(new RecordingColumnFactory(in_dataEngine, m_catalog));
    }
    void InitializeFunctorFactory() override
    {
        // The catalog may bring its own factory function; without one the engine's standard
        // factory is set up.
        if (!m_catalog.m_functorFactory)
        {
            DSIExtCustomBehaviorProvider::InitializeFunctorFactory();
            return;
        }
        m_functorFactory = m_catalog.m_functorFactory();
    }

private:
    MemoryCatalog& m_catalog;
};

} // namespace

// The provider refers to the catalog without owning it. The engine's shared pointer keeps the
// catalog alive, so the provider must not be used after the engine and other owners are gone.
AutoPtr<Tavro::SQLEngine::DSIExtCustomBehaviorProvider> MemoryDataEngine::CreateCustomBehaviorProvider()
{
    return AutoPtr<Tavro::SQLEngine::DSIExtCustomBehaviorProvider>(new MemoryBehaviorProvider(*m_catalog));
}

// Reaches the handler through the engine's context, which must exist by then. The cast gives null
// if the provider holds a handler of another class.
MemoryCoercionHandler* MemoryDataEngine::GetMemoryCoercionHandler()
{
    return dynamic_cast<MemoryCoercionHandler*>(GetContext()->GetCustomBehaviorProvider()->GetCoercionHandler());
}

MemorySupportedConversions* MemoryDataEngine::GetMemorySupportedConversions()
{
    return dynamic_cast<MemorySupportedConversions*>(GetContext()->GetCustomBehaviorProvider()->GetSupportedConversions());
}

// Without native data in the catalog the base class decides. Otherwise the call is logged as the
// text, "|" and the arguments joined by commas, so a query without arguments ends in "|".
SharedPtr<Tavro::SQLEngine::DSIExtNativeResultSet>
MemoryDataEngine::CreateNativeResultSet(const tavro_wstring& in_text, const std::vector<tavro_wstring>& in_arguments)
{
    if (!m_catalog->m_native)
    {
        return DSIExtSqlDataEngine::CreateNativeResultSet(in_text, in_arguments);
    }
    std::string call = in_text.GetAsUTF8() + "|";
    for (size_t index = 0; index < in_arguments.size(); ++index)
    {
        call += (0 == index ? "" : ",") + in_arguments[index].GetAsUTF8();
    }
    m_catalog->m_native->m_calls.push_back(call);
    return SharedPtr<Tavro::SQLEngine::DSIExtNativeResultSet>(new MemoryNativeResultSet(m_catalog->m_native));
}

// All four settings are properties of the connection and none is stored in the engine or its
// catalog, so anything else using that connection sees them too.
void MemoryDataEngine::SetNameSupport(Tavro::DSI::IConnection& io_connection, bool in_catalogs, bool in_schemas,
                                      const std::wstring& in_separator, const std::wstring& in_currentCatalog)
{
    Tavro::DSI::DSIPropertyUtilities::SetCatalogSupport(&io_connection, in_catalogs);
    Tavro::DSI::DSIPropertyUtilities::SetSchemaSupport(&io_connection, in_schemas);
    io_connection.SetProperty(Tavro::DSI::DSI_CONN_CATALOG_NAME_SEPARATOR,
                              Tavro::Support::AttributeData::MakeNewWStringAttributeData(tavro_wstring(in_separator)));
    io_connection.SetProperty(Tavro::DSI::DSI_CONN_CURRENT_CATALOG, Tavro::Support::AttributeData::MakeNewWStringAttributeData(
                                                                        tavro_wstring(in_currentCatalog)));
}

// Looks up with find, so asking about a listing that was never requested gives 0 and adds no
// entry.
int MemoryDataEngine::CatalogCalls(DSIMetadataTableID in_tableId) const
{
    const auto found = m_catalogCalls.find(in_tableId);
    return (m_catalogCalls.end() == found) ? 0 : found->second;
}

// Knows one function, and the argument count is part of the match: ECHO with two arguments gets
// the same null pointer as an unknown name.
SharedPtr<Tavro::SQLEngine::DSIExtScalarFunction> MemoryDataEngine::OpenScalarFunction(const tavro_wstring& in_name,
                                                                                     uint32_t in_argumentCount)
{
    if (!in_name.IsEqual(tavro_wstring("ECHO"), false) || (1 != in_argumentCount))
    {
        return SharedPtr<Tavro::SQLEngine::DSIExtScalarFunction>();
    }
    return SharedPtr<Tavro::SQLEngine::DSIExtScalarFunction>(
        new MemoryScalarFunction("ECHO", SQL_WVARCHAR, 64, {SQL_WVARCHAR}));
}

// Like OpenScalarFunction, matches one name with exactly one argument and answers null otherwise.
// The set quantifier plays no part in the match and is handed to the function.
SharedPtr<Tavro::SQLEngine::DSIExtAggregateFunction> MemoryDataEngine::OpenAggregateFunction(
    const tavro_wstring& in_name, Tavro::SQLEngine::SESetQuantifier in_setQuantifier, uint32_t in_argumentCount)
{
    if (!in_name.IsEqual(tavro_wstring("FIRST_VALUE"), false) || (1 != in_argumentCount))
    {
        return SharedPtr<Tavro::SQLEngine::DSIExtAggregateFunction>();
    }
    return SharedPtr<Tavro::SQLEngine::DSIExtAggregateFunction>(
        new MemoryAggregateFunction("FIRST_VALUE", in_setQuantifier, SQL_WVARCHAR, 64));
}

} // namespace FerrowTest
