// A small SQL-engine data engine over tables held in memory, with its own
// type information: the engine's base and its catalog pipeline run over it in
// tests, and through the DSI test driver's data-engine hook an application
// reaches it over a driver manager. It grows with the engine.
#pragma once

#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "SQLEngine/DSIExtSimpleResultSet.h"
#include "DSI/DSIMetadataTableID.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace FerrowTest {

// One table: its qualified name, column names and rows of text (a null text
// is a NULL cell).
struct MemoryTableData
{
    std::wstring m_catalog;
    std::wstring m_schema;
    std::wstring m_name;
    std::vector<std::wstring> m_columns;
    std::vector<std::vector<Tavro::Support::tavro_wstring>> m_rows;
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

    // A few standard types and two tables of the catalog "SPARK".
    static std::shared_ptr<MemoryCatalog> Sample();
};

// A table of the catalog as the engine reads it: forward only, every column
// wide text.
class MemoryTable : public Tavro::SQLEngine::DSIExtSimpleResultSet
{
public:
    MemoryTable(Tavro::DSI::IConnection& in_connection, const MemoryTableData& in_data);
    ~MemoryTable() override;

    bool RetrieveData(uint16_t in_column, Tavro::Support::SqlData* io_data, int64_t in_offset,
                      int64_t in_maxSize) override;
    bool HasRowCount() override;
    uint64_t GetRowCount() override;
    Tavro::DSI::IColumns* GetSelectColumns() override;
    void GetCatalogName(Tavro::Support::tavro_wstring& out_name) override;
    void GetSchemaName(Tavro::Support::tavro_wstring& out_name) override;
    void GetTableName(Tavro::Support::tavro_wstring& out_name) override;
    // The bookmark is the row's position.
    uint32_t GetBookmarkSize() override;
    void GetBookmark(unsigned char* out_bookmark) override;
    bool GotoBookmark(const unsigned char* in_bookmark) override;

protected:
    void DoCloseCursor() override;
    void MoveToBeforeFirstRow() override;
    bool MoveToNextRow() override;

private:
    const MemoryTableData& m_data;
    Tavro::Support::AutoPtr<Tavro::DSI::IColumns> m_columns;
    uint64_t m_position;
    // False before the first move and after CloseCursor.
    bool m_isStarted;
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

    Tavro::Support::SharedPtr<Tavro::SQLEngine::DSIExtResultSet>
    OpenTable(const Tavro::Support::tavro_wstring& in_catalog, const Tavro::Support::tavro_wstring& in_schema,
              const Tavro::Support::tavro_wstring& in_table,
              Tavro::SQLEngine::DSIExtTableOpenType in_openType) override;

    int CatalogCalls(Tavro::DSI::DSIMetadataTableID in_tableId) const;

private:
    std::shared_ptr<MemoryCatalog> m_catalog;
    std::map<Tavro::DSI::DSIMetadataTableID, int> m_catalogCalls;
};

} // namespace FerrowTest
