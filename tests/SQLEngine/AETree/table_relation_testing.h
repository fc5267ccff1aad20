// Driver tables for the tests of named relations: a result set with a
// qualified name, typed columns and a record of the columns the engine marked
// as needed, and the AETable over it.
#pragma once

#include "ae_tree_testing.h"

#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/DSIResultSetColumns.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/DSIExtSimpleResultSet.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <sqlext.h>

#include <string>
#include <utility>
#include <vector>

namespace AETreeTesting {

// One column: its name, SQL type and nullability.
struct TestColumnSpec
{
    std::string m_name;
    int16_t m_sqlType = SQL_INTEGER;
    Tavro::DSI::DSINullable m_nullable = Tavro::DSI::DSI_NULLABLE;
};

// A table that has columns but no rows: the row count is 0, MoveToNextRow fails at once and
// RetrieveData never has data. Tests built on it can therefore check names, column metadata and
// column marking, but not values.
class TestResultSet : public Tavro::SQLEngine::DSIExtSimpleResultSet
{
public:
    // The strings are taken by value and moved into the members before the body runs, so the body
    // must read m_catalog, m_schema and m_name. The parameters have already been moved from by
    // then. An empty column list gives a table with no columns.
    TestResultSet(std::string in_name, const std::vector<TestColumnSpec>& in_columns, std::string in_schema = "",
                  std::string in_catalog = "")
        : m_catalog(std::move(in_catalog)), m_schema(std::move(in_schema)), m_name(std::move(in_name))
    {
        for (const TestColumnSpec& spec : in_columns)
        {
            // Each column needs a metadata object of its own, because ownership moves into the
            // DSIColumn below.
            AutoPtr<Tavro::DSI::DSIColumnMetadata> metadata(
                new Tavro::DSI::DSIColumnMetadata(Tavro::DSI::DSIColumnMetadata::GetDefaultCollation()));
            metadata->m_catalogName = tavro_wstring(m_catalog);
            metadata->m_schemaName = tavro_wstring(m_schema);
            metadata->m_tableName = tavro_wstring(m_name);
            metadata->m_name = tavro_wstring(spec.m_name);
            // The label repeats the column name, so a lookup by either one gives the same text.
            metadata->m_label = metadata->m_name;
            metadata->m_nullable = spec.m_nullable;
            metadata->m_unnamed = false;
            m_columns.AddColumn(AutoPtr<Tavro::DSI::IColumn>(new Tavro::DSI::DSIColumn(
                Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
                    ->CreateNewSqlTypeMetadata(spec.m_sqlType),
                std::move(metadata))));
        }
    }

    // Columns named by the names alone, of type INTEGER.
    static SharedPtr<Tavro::SQLEngine::DSIExtResultSet> Named(std::string in_name,
                                                              const std::vector<std::string>& in_columns,
                                                              std::string in_schema = "", std::string in_catalog = "")
    {
        std::vector<TestColumnSpec> specs;
        for (const std::string& column : in_columns)
        {
            // Only the name is given, so the defaults of TestColumnSpec fill in the rest:
            // SQL_INTEGER and nullable.
            specs.push_back(TestColumnSpec{column});
        }
        return SharedPtr<Tavro::SQLEngine::DSIExtResultSet>(
            new TestResultSet(std::move(in_name), specs, std::move(in_schema), std::move(in_catalog)));
    }

    bool RetrieveData(uint16_t, Tavro::Support::SqlData*, int64_t, int64_t) override { return false; }
    bool HasRowCount() override { return true; }
    uint64_t GetRowCount() override { return 0; }
    // Returning null instead of an empty list lets a test tell "no select columns" apart from
    // "zero columns". The flag is read on each call, so a test may change it after the table is
    // built.
    Tavro::DSI::IColumns* GetSelectColumns() override { return m_hasColumns ? &m_columns : nullptr; }
    void GetCatalogName(tavro_wstring& out_name) override { out_name = tavro_wstring(m_catalog); }
    void GetSchemaName(tavro_wstring& out_name) override { out_name = tavro_wstring(m_schema); }
    void GetTableName(tavro_wstring& out_name) override { out_name = tavro_wstring(m_name); }
    void SetDataNeeded(uint16_t in_column, bool in_dataNeeded) override
    {
        // The call is recorded before the base class sees it, so the record also holds calls that
        // the base refuses. Repeats are kept: marking column 2 as true and then false leaves two
        // entries.
        m_needed.emplace_back(in_column, in_dataNeeded);
        DSIExtSimpleResultSet::SetDataNeeded(in_column, in_dataNeeded);
    }

    // The SetDataNeeded calls in order.
    std::vector<std::pair<uint16_t, bool>> m_needed;
    // False: the table reports no select columns.
    bool m_hasColumns = true;

protected:
    void DoCloseCursor() override {}
    void MoveToBeforeFirstRow() override {}
    bool MoveToNextRow() override { return false; }

private:
    std::string m_catalog;
    std::string m_schema;
    std::string m_name;
    Tavro::DSI::DSIResultSetColumns m_columns;
};

// Gives a test access to m_needed and m_hasColumns through the general table pointer. The cast is
// unchecked, so the pointer must be non-null and hold a TestResultSet, as the ones from Named do.
// The reference lasts only as long as the table does.
inline TestResultSet& Recorder(const SharedPtr<Tavro::SQLEngine::DSIExtResultSet>& in_table)
{
    return static_cast<TestResultSet&>(*in_table);
}

// An AETable over a new table of INTEGER columns.
inline AutoPtr<Tavro::SQLEngine::AETable> MakeTable(std::string in_name, const std::vector<std::string>& in_columns,
                                                    std::string in_schema = "", std::string in_catalog = "")
{
    return AutoPtr<Tavro::SQLEngine::AETable>(new Tavro::SQLEngine::AETable(
        TestResultSet::Named(std::move(in_name), in_columns, std::move(in_schema), std::move(in_catalog))));
}

} // namespace AETreeTesting
