// A small SQL-engine data engine over tables held in memory, with its own
// type information: the engine's base and its catalog pipeline run over it in
// tests, and through the DSI test driver's data-engine hook an application
// reaches it over a driver manager. It grows with the engine.
#pragma once

#include "MemoryCoercionHandler.h"
#include "MemoryFunctions.h"
#include "SQLEngine/DSIExtFunctorFactory.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "SQLEngine/DSIExtColumnCondition.h"
#include "SQLEngine/DSIExtIndexColumn.h"
#include "SQLEngine/DSIExtDataEnginePropertyKey.h"
#include "SQLEngine/DSIExtSimpleResultSet.h"
#include "DSI/DSIColumnTypes.h"
#include "DSI/ITableTemplate.h"
#include "DSI/DSIParameterType.h"
#include "DSI/DSIMetadataTableID.h"
#include "Support/DiagState.h"
#include "Support/TypedDataWrapper/AbstractColumnSegment.h"
#include "Support/EncodingInfo.h"
#include "Support/Variant.h"
#include "DSI/IResult.h"

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace FerrowTest {

// The SQL type of one column; a length of 0 keeps the type's default, an
// encoding of ENC_INVALID the factory's.
struct MemoryColumnType
{
    int16_t m_sqlType;
    uint64_t m_length = 0;
    Tavro::Support::EncodingType m_encoding = Tavro::Support::ENC_INVALID;
    Tavro::DSI::DSINullable m_nullable = Tavro::DSI::DSI_NULLABLE;
    bool m_isSortable = true;
    // Negative: the type's default.
    int16_t m_precision = -1;
    int16_t m_scale = -1;
    // A driver's own type over the SQL type (a server's VARCHAR beside its
    // STRING); 0 for none.
    uint16_t m_userDataType = 0;
    // Text whose declared length only describes it (a server's STRING): its
    // values may be longer.
    bool m_isLengthUnbounded = false;
};

struct MemoryIndexState;

// One index over columns of the table, by column position. A usable index
// (typed rows; only INTEGER key columns are sought) is one the engine may
// seek: its entries
// are the rows sorted by the keys (NULL first), then by row position; each
// holds the key columns and m_includedColumns, and its table bookmark is the
// row's position.
struct MemoryIndexData
{
    std::wstring m_name;
    std::vector<std::pair<uint16_t, Tavro::SQLEngine::ColumnSortOrder>> m_columns;
    bool m_isUnique = false;
    bool m_isPrimaryKey = false;
    int16_t m_type = 3;

    bool m_isUseable = false;
    std::vector<uint16_t> m_includedColumns = {};
    // False: the entries hold none of the columns (read for their table
    // bookmarks only).
    bool m_entriesHoldColumns = true;
    // Bits of DSIExtColumnConditionType every key position takes.
    int32_t m_conditions = Tavro::SQLEngine::DSIEXT_COND_NOT_NULL | Tavro::SQLEngine::DSIEXT_COND_RANGE |
                           Tavro::SQLEngine::DSIEXT_COND_IN_SET;
    bool m_canSeekNull = true;
    bool m_canSeekOnKeyPrefix = true;
    bool m_canProduceTableBookmarks = true;
    // Whether the index says a seek's entries come in bookmark order (true
    // only of seeks on every key by equality), and whether the engine may
    // sort the bookmarks.
    bool m_isInBookmarkOrder = false;
    bool m_canSortBookmarks = true;
    uint32_t m_updateSupport = 0;
    uint32_t m_upsertSupport = 0;
    uint32_t m_deleteSupport = 0;
    bool m_mustCacheBookmarksForUpdate = false;
    // The counters of every opening of the index (copies of the data share
    // them) and its sorted entries, made on the first opening.
    std::shared_ptr<MemoryIndexState> m_state = MakeState();

    static std::shared_ptr<MemoryIndexState> MakeState();
    // A usable index on the key columns in ascending order, its entries
    // holding the included columns besides.
    static MemoryIndexData Useable(const std::wstring& in_name, const std::vector<uint16_t>& in_keys,
                                   const std::vector<uint16_t>& in_included = {});
};

// What the openings of one usable index were asked.
struct MemoryIndexCounters
{
    size_t m_openCount = 0;
    size_t m_seekCount = 0;
    // Rewinds to the start of the current seek.
    size_t m_rewindCount = 0;
    size_t m_stepCount = 0;
    size_t m_retrieveCount = 0;
};

// One column of typed cells in row order. Fixed-width values (INTEGER,
// BIGINT, DOUBLE and the like) lie m_width bytes apart in m_bytes in host
// order; character values (narrow text, delivered byte for byte) lie back to
// back, each ending where m_ends says. A NULL cell takes no bytes of a
// character column and m_width zero bytes of a fixed-width one.
struct MemoryTypedColumn
{
    int16_t m_sqlType;
    uint32_t m_width;
    std::vector<unsigned char> m_bytes;
    std::vector<uint64_t> m_ends;
    std::vector<bool> m_isNull;
    uint64_t m_nullCount = 0;

    bool IsCharacter() const { return 0 == m_width; }
    // Appends one cell; in_bytes is ignored for NULL.
    void Append(const void* in_bytes, size_t in_length, bool in_isNull);
    // Replaces the cell of an existing row; in_bytes is ignored for NULL.
    void Set(uint64_t in_row, const void* in_bytes, size_t in_length, bool in_isNull);
    // Removes the cell of an existing row; the cells after it move up.
    void Erase(uint64_t in_row);
};

// The cell of the row as a table's RetrieveData delivers it; whether more
// of it remains.
bool RetrieveTypedCell(const MemoryTypedColumn& in_column, uint64_t in_row, Tavro::Support::SqlData* io_data,
                       int64_t in_offset, int64_t in_maxSize);

// Rows held as typed cells, column by column: tables of many rows (the
// random rows of the relational tests, the benchmarks) without a text per
// cell.
struct MemoryTypedRows
{
    std::vector<MemoryTypedColumn> m_columns;
    uint64_t m_rowCount = 0;
};

// One table: its qualified name, column names and rows of text (a null text
// is a NULL cell), or typed rows. Columns without an entry in m_columnTypes
// are wide text.
struct MemoryTableData
{
    std::wstring m_catalog;
    std::wstring m_schema;
    std::wstring m_name;
    std::vector<std::wstring> m_columns;
    std::vector<std::vector<Tavro::Support::tavro_wstring>> m_rows;
    std::vector<MemoryColumnType> m_columnTypes = {};
    std::vector<MemoryIndexData> m_indexes = {};
    bool m_isRowCountKnown = true;
    // When set, the rows (m_rows is then not read) and the column types
    // (m_columnTypes then gives only lengths and nullability).
    std::shared_ptr<const MemoryTypedRows> m_typedRows = {};
    // 8: the row's 0-based position, in host order; 0: no bookmarks.
    uint32_t m_bookmarkSize = 8;
    // Columns whose data the table says are needed from the start; the
    // others are not until the engine sets them needed.
    std::vector<uint16_t> m_neededColumns = {};
    // When set, the same rows as m_typedRows, which the engine's data changes
    // then change (see MemoryTable).
    std::shared_ptr<MemoryTypedRows> m_writableRows = {};
    // When set, counts the passes over the rows of every table opened on
    // this data: the moves that start again from the first row (what a
    // driver's table that is a server's query sends to the server).
    std::shared_ptr<size_t> m_passCount = {};
    // When set, counts the moves to a bookmark of every table opened on this
    // data.
    std::shared_ptr<size_t> m_jumpCount = {};
};

// One procedure: its name and its parameters' names, SQL types and kinds.
struct MemoryProcedureData
{
    struct Parameter
    {
        std::wstring m_name;
        int16_t m_sqlType;
        Tavro::DSI::DSIParameterType m_type;
        bool m_hasDefault = false;
    };

    std::wstring m_catalog;
    std::wstring m_schema;
    std::wstring m_name;
    std::vector<Parameter> m_parameters;
    // The results: the rows of these tables of the catalog, in order.
    std::vector<size_t> m_resultTables = {};
};

// What the engine's native result sets describe: INTEGER columns of these
// names, and for each PASSING parameter the SQL type it reports (0 keeps
// the metadata the engine gave, NO_TYPE leaves the parameter without any,
// as a driver that cannot type it does). It records the texts and parameter
// names it was given, one "text|name,name" line per native query.
struct MemoryNativeData
{
    static constexpr int16_t NO_TYPE = -32768;

    std::vector<std::wstring> m_columns;
    std::vector<int16_t> m_parameterTypes;
    std::vector<std::string> m_calls;
};

// What the engine answers to SQLSpecialColumns once a test scripts it:
// these column names as the best row identifier of whatever table is asked
// for, in rows of text (SCOPE, COLUMN_NAME, DATA_TYPE). It records the
// arguments of every call, one "<restrictions>|<escape>|<quote>|<flag>" line
// each, the restrictions comma-separated, numbers marked "#" and a null text
// written "null".
struct MemorySpecialColumns
{
    std::vector<std::wstring> m_bestRowID;
    std::vector<std::string> m_calls;
    // The rows of the results handed out, which read them in place.
    std::list<MemoryTableData> m_results;
};

// What the engine knows: its type information in the order SQLGetTypeInfo
// gives it, and its tables.
struct MemoryCatalog
{
    struct TypeRow
    {
        std::wstring m_name;
        int16_t m_sqlType;
    };

    std::vector<TypeRow> m_types;
    std::vector<MemoryTableData> m_tables;
    std::vector<MemoryProcedureData> m_procedures;
    // Without it native queries are refused as the engine's base refuses
    // them ("FuncNotSupported").
    std::shared_ptr<MemoryNativeData> m_native;
    // The catalog functions go to the engine's own sources (its metadata
    // helper over m_tables and its type information) instead of the
    // engine's fixed rows.
    bool m_isServedByEngine = false;
    bool m_hasMetadataHelper = true;
    // Without it SQLSpecialColumns goes to the engine's base.
    std::shared_ptr<MemorySpecialColumns> m_specialColumns;
    // OpenTable and OpenProcedure of these objects (by name) raise an error
    // of that state.
    std::map<std::wstring, Tavro::Support::DiagState> m_openFailures;
    // OpenTable hands out again the table it opened before for the name, as
    // an engine keeping its tables' descriptions does, instead of describing
    // the columns anew: the builders' benchmarks then measure the build, not
    // the engine's making of a wide table.
    bool m_isReusingOpenTables = false;

    // The table definitions that reached the engine and its tables, one
    // line per call in order: "CreateTable c.s.t(a:4,b:12)",
    // "BeginCreateTable c.s.t", "DropTable c.s.t 2",
    // "CreateIndex t.ix(a:0,b:1) type unique", "DropIndex t.ix" (column
    // number and sort order in an index, SQL type in a table).
    std::vector<std::string> m_ddlCalls;
    // The names and open types OpenTable was asked for, one line per call
    // in order: "c.s.t 0" (TABLE_OPEN_READ_ONLY) or "c.s.t 1".
    std::vector<std::string> m_openRequests;
    // The index DropIndex was last given.
    const Tavro::SQLEngine::IIndexMetadata* m_droppedIndex = nullptr;
    // The functors the engine hands out; without one the engine's own
    // factory, which supplies none.
    std::function<Tavro::Support::AutoPtr<Tavro::SQLEngine::IFunctorFactory>()> m_functorFactory;
    // The template BeginCreateTable hands out; without one it gives none.
    std::function<Tavro::Support::AutoPtr<Tavro::DSI::ITableTemplate>(const Tavro::SQLEngine::TableSpecification&)>
        m_tableTemplates;
    // The tables CreateTable made, without rows (a list: open tables keep
    // referring to them), and the names DropTable took away, which OpenTable
    // no longer finds.
    std::list<MemoryTableData> m_createdTables;
    std::set<std::wstring> m_droppedTables;
    // Engine switches set on every data engine made over the catalog, after
    // the defaults (DSIEXT_ENGINE_USE_INDEXES "Y", say).
    std::map<Tavro::SQLEngine::DSIExtDataEnginePropertyKey, std::wstring> m_engineSwitches;
    // The column definitions the engine's column factory was given, one line
    // per call in order: "c.s.t.col TYPE(p1,p2) N" (no parentheses without
    // parameters; N the nullability, 0, 1 or 2). The engine's own factory
    // then makes the column.
    std::vector<std::string> m_columnFactoryCalls;

    // A few standard types and two tables of the catalog "SPARK".
    static std::shared_ptr<MemoryCatalog> Sample();
    // The sample plus one table per name, each of in_columns INTEGER columns
    // c0, c1, ... without rows, as the benchmarks' statements want them.
    static std::shared_ptr<MemoryCatalog> SampleWithIntegerTables(const std::vector<std::wstring>& in_tables,
                                                                  size_t in_columns);
};

// A table of the catalog as the engine reads it: forward only; text rows
// read as wide text, typed rows in their types. It records the data changes
// the engine makes on it in m_dmlCalls, one line per call:
// "Start(<type>,<rows>,[<cols>])", "Finish", "Append", "Delete", "StartRow",
// "FinishRow", "W<column>@<offset>=<value bytes>", "W<column>=NULL" and
// "W<column>=DEFAULT". Typed rows also come in bulk, in segments of at most
// BULK_SEGMENT_ROWS rows, unless moves follow a bookmark source. Reading
// without a current row raises
// std::out_of_range.
//
// Over writable rows the changes are also made, as a data source makes them:
// the cells written for a row (a DEFAULT is NULL) take effect when the row is
// finished, an appended row at the end and an updated one in place; a
// deleted row is passed over by this table's moves and goes when the DML
// batch finishes, so that the positions (the bookmarks) of the other rows
// stay meanwhile. Then the usable indexes sort their entries anew. The
// cursors are insensitive: a scan sees the rows there were when it started.
// Writable rows are not fetched in bulk.
class MemoryTable : public Tavro::SQLEngine::DSIExtSimpleResultSet
{
public:
    // With a call log, CreateIndex and DropIndex are recorded there (and
    // change nothing); without one they refuse as the base does.
    MemoryTable(Tavro::DSI::IConnection& in_connection, const MemoryTableData& in_data,
                MemoryCatalog* io_ddlLog = nullptr);
    ~MemoryTable() override;

    bool RetrieveData(uint16_t in_column, Tavro::Support::SqlData* io_data, int64_t in_offset,
                      int64_t in_maxSize) override;
    bool HasRowCount() override;
    uint64_t GetRowCount() override;
    Tavro::DSI::IColumns* GetSelectColumns() override;
    bool IsBulkFetchSupported(std::set<uint32_t>& io_columns) override;
    uint64_t BulkFetch(uint64_t in_rowsetSize,
                       const std::vector<Tavro::DSI::IBulkProcessor*>& in_processors) override;
    void GetCatalogName(Tavro::Support::tavro_wstring& out_name) override;
    void GetSchemaName(Tavro::Support::tavro_wstring& out_name) override;
    void GetTableName(Tavro::Support::tavro_wstring& out_name) override;
    // The bookmark is the row's position.
    uint32_t GetBookmarkSize() override;
    void GetBookmark(unsigned char* out_bookmark) override;
    bool GotoBookmark(const unsigned char* in_bookmark) override;
    void CreateIndex(const Tavro::Support::tavro_wstring& in_name,
                     std::vector<Tavro::SQLEngine::DSIExtIndexColumn>& io_columns,
                     const Tavro::Support::tavro_wstring& in_options, bool in_isUnique) override;
    void DropIndex(const Tavro::SQLEngine::IIndexMetadata* in_index) override;
    // A usable index of the table (MemoryIndexData::m_isUseable); any other
    // is refused as the base refuses it.
    Tavro::Support::AutoPtr<Tavro::SQLEngine::DSIExtIndex> OpenIndex(const Tavro::SQLEngine::IUseableIndexMetadata* in_index,
                                                                     bool in_forUpdate, bool in_isCovering) override;

    using DSIExtSimpleResultSet::OnFinishDMLBatch;
    using DSIExtSimpleResultSet::OnStartDMLBatch;
    void AppendRow() override;
    void DeleteRow() override;
    void OnStartDMLBatch(DMLType in_type, uint64_t in_rowCount, const std::vector<uint16_t>& in_columns) override;
    void OnFinishDMLBatch(Tavro::Support::AutoPtr<Tavro::DSI::IResult>& io_result) override;
    void OnStartRowUpdate() override;
    void OnFinishRowUpdate() override;
    bool WriteData(uint16_t in_column, Tavro::Support::SqlData* in_value, int64_t in_offset,
                   bool in_isDefault) override;

    static constexpr uint64_t BULK_SEGMENT_ROWS = 1024;

    std::vector<std::string> m_dmlCalls;
    // Calls of RetrieveData, also those that fail for want of a current row.
    size_t m_retrieveCount = 0;
    // Steps to a next row, rewinds before the first row and closed cursors.
    size_t m_stepCount = 0;
    size_t m_rewindCount = 0;
    size_t m_closeCount = 0;

protected:
    void DoCloseCursor() override;
    void MoveToBeforeFirstRow() override;
    bool MoveToNextRow() override;

private:
    uint64_t RowCount() const
    {
        return m_data.m_typedRows ? m_data.m_typedRows->m_rowCount : m_data.m_rows.size();
    }
    // Rows from in_first on of one typed column, to the processor.
    void DeliverSegment(const MemoryTypedColumn& in_column, uint64_t in_first, uint64_t in_count,
                        Tavro::DSI::IBulkProcessor& io_processor);
    // Where the scan ends: its rows less those it deleted, over writable
    // rows; every row otherwise.
    uint64_t ScanEnd() const;
    // The cells written since the row was appended or its update started,
    // applied to the writable rows.
    void ApplyRowWrite();
    // The end of a DML batch: the deleted rows go, and the indexes' entries
    // are made again at their next opening.
    void FinishChanges();

    // A cell of the row being written.
    struct PendingCell
    {
        bool m_isWritten = false;
        bool m_isNull = true;
        std::vector<unsigned char> m_bytes;
    };

    const MemoryTableData& m_data;
    MemoryCatalog* m_ddlLog;
    Tavro::Support::AutoPtr<Tavro::DSI::IColumns> m_columns;
    uint64_t m_position;
    // False before the first move and after CloseCursor.
    bool m_isStarted;
    // The lengths and value pairs of the segment being delivered.
    std::vector<int64_t> m_segmentLengths;
    std::vector<Tavro::Support::AbstractColumnSegment::ValuePair> m_segmentPairs;
    // The writes of the row being appended or updated, one per column.
    std::vector<PendingCell> m_pendingRow;
    bool m_isAppending = false;
    // Over writable rows: the rows the scan sees, and the positions deleted
    // in the batch under way.
    uint64_t m_scanRows = 0;
    std::set<uint64_t> m_deletedRows;
};

// The data engine. It counts the catalog calls that reach its source, by
// catalog function.
class MemoryDataEngine : public Tavro::SQLEngine::DSIExtSqlDataEngine
{
public:
    MemoryDataEngine(Tavro::DSI::IStatement* in_statement, std::shared_ptr<MemoryCatalog> in_catalog,
                     bool in_setDefaults = true);

    using DSIExtSqlDataEngine::MakeNewMetadataTable;
    Tavro::Support::AutoPtr<Tavro::DSI::DSIMetadataSource>
    MakeNewMetadataTable(Tavro::DSI::DSIMetadataTableID in_tableId,
                         Tavro::DSI::DSIMetadataRestrictions& in_restrictions,
                         const Tavro::Support::tavro_wstring& in_escapeChar,
                         const Tavro::Support::tavro_wstring& in_identifierQuoteChar, bool in_isMetadataId) override;

    // The catalog's scripted special columns, when it has them; any other
    // catalog function goes to the base.
    Tavro::Support::AutoPtr<Tavro::DSI::IResult>
    MakeNewMetadataResult(Tavro::DSI::DSIMetadataTableID in_tableId,
                          const std::vector<Tavro::Support::Variant>& in_restrictions,
                          const Tavro::Support::tavro_wstring& in_escapeChar,
                          const Tavro::Support::tavro_wstring& in_identifierQuoteChar, bool in_isMetadataId) override;

    Tavro::Support::SharedPtr<Tavro::SQLEngine::DSIExtResultSet>
    OpenTable(const Tavro::Support::tavro_wstring& in_catalog, const Tavro::Support::tavro_wstring& in_schema,
              const Tavro::Support::tavro_wstring& in_table,
              Tavro::SQLEngine::DSIExtTableOpenType in_openType) override;

    // Table definitions, recorded in the catalog's call log: CreateTable
    // makes an empty table of the described columns, DropTable takes the table
    // away, BeginCreateTable hands out the catalog's template.
    void CreateTable(Tavro::Support::SharedPtr<Tavro::SQLEngine::TableSpecification> in_specification) override;
    Tavro::Support::AutoPtr<Tavro::DSI::ITableTemplate>
    BeginCreateTable(Tavro::Support::SharedPtr<Tavro::SQLEngine::TableSpecification> in_specification) override;
    void DropTable(const Tavro::Support::tavro_wstring& in_catalog, const Tavro::Support::tavro_wstring& in_schema,
                   const Tavro::Support::tavro_wstring& in_table,
                   Tavro::SQLEngine::DSIExtTableDropOption in_option) override;

    Tavro::Support::SharedPtr<Tavro::SQLEngine::DSIExtProcedure>
    OpenProcedure(const Tavro::Support::tavro_wstring& in_catalog, const Tavro::Support::tavro_wstring& in_schema,
                  const Tavro::Support::tavro_wstring& in_procedure) override;
    Tavro::Support::AutoPtr<Tavro::SQLEngine::DSIExtMetadataHelper> CreateMetadataHelper() override;
    // The driver's functions: "ECHO" of one argument (a WVARCHAR(64) taking
    // a WVARCHAR) and the aggregate "FIRST_VALUE" (a WVARCHAR(64)); any
    // other name or argument count gives none.
    Tavro::Support::SharedPtr<Tavro::SQLEngine::DSIExtScalarFunction>
    OpenScalarFunction(const Tavro::Support::tavro_wstring& in_name, uint32_t in_argumentCount) override;
    Tavro::Support::SharedPtr<Tavro::SQLEngine::DSIExtAggregateFunction>
    OpenAggregateFunction(const Tavro::Support::tavro_wstring& in_name,
                          Tavro::SQLEngine::SESetQuantifier in_setQuantifier, uint32_t in_argumentCount) override;
    // The engine's behaviours with a MemoryCoercionHandler and a
    // MemorySupportedConversions that refuses nothing until a test says so.
    Tavro::Support::AutoPtr<Tavro::SQLEngine::DSIExtCustomBehaviorProvider> CreateCustomBehaviorProvider() override;
    // The handler of the engine's behaviours; null when a derived engine
    // installs another.
    MemoryCoercionHandler* GetMemoryCoercionHandler();
    // The conversion table of the engine's behaviours; null when a derived
    // engine installs another.
    MemorySupportedConversions* GetMemorySupportedConversions();

    // A native result set over the catalog's native data, or the base's
    // refusal when it has none.
    Tavro::Support::SharedPtr<Tavro::SQLEngine::DSIExtNativeResultSet>
    CreateNativeResultSet(const Tavro::Support::tavro_wstring& in_text,
                          const std::vector<Tavro::Support::tavro_wstring>& in_arguments) override;

    int CatalogCalls(Tavro::DSI::DSIMetadataTableID in_tableId) const;

    // Sets what the connection says of catalogs and schemas in names: whether
    // each is supported, the separator of a qualified name and the current
    // catalog. Contexts made afterwards read them.
    static void SetNameSupport(Tavro::DSI::IConnection& io_connection, bool in_catalogs, bool in_schemas,
                               const std::wstring& in_separator, const std::wstring& in_currentCatalog);

private:
    std::shared_ptr<MemoryCatalog> m_catalog;
    std::map<Tavro::DSI::DSIMetadataTableID, int> m_catalogCalls;
    std::map<std::wstring, const MemoryTableData*> m_tablesByName;
    // The tables opened, by their data, when the catalog asks for reuse.
    std::map<const MemoryTableData*, Tavro::Support::SharedPtr<Tavro::SQLEngine::DSIExtResultSet>> m_openTables;
};

} // namespace FerrowTest
