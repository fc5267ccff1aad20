// Driver tables of INTEGER columns named column_<n> and the AETable over one,
// for the benchmarks of the algebraic tree's relations.
#pragma once

#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/DSIResultSetColumns.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/DSIExtSimpleResultSet.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <sqlext.h>

#include <string>

namespace FerrowBench {

// Supplies benchmarks with table nodes over tables that have a description but no rows. BenchTable
// is the entry point: it makes sure the SQL type utilities are installed, builds a BenchResultSet
// for a range of column numbers and wraps it in an AETable that shares its ownership. The numbers
// run on from the given first one, so tables over separate ranges have no column name in common.
inline Tavro::Support::tavro_wstring BenchColumnName(int in_column)
{
    return Tavro::Support::tavro_wstring("column_" + std::to_string(in_column));
}

// Columns column_<first> ... column_<first+count-1>.
class BenchResultSet : public Tavro::SQLEngine::DSIExtSimpleResultSet
{
public:
    // A first of 10 and a count of 3 give table t10 with column_10, column_11 and column_12 at
    // ordinals 0, 1 and 2. A count of 0 gives a table without columns.
    BenchResultSet(int in_first, int in_count) : m_name("t" + std::to_string(in_first))
    {
        // A local factory makes the type metadata, so the constructor does not depend on a factory
        // singleton being installed.
        Tavro::Support::SqlTypeMetadataFactory factory;
        for (int index = in_first; index < in_first + in_count; ++index)
        {
            Tavro::Support::AutoPtr<Tavro::DSI::DSIColumnMetadata> metadata(
                new Tavro::DSI::DSIColumnMetadata(Tavro::DSI::DSIColumnMetadata::GetDefaultCollation()));
            metadata->m_name = BenchColumnName(index);
            m_columns.AddColumn(Tavro::Support::AutoPtr<Tavro::DSI::IColumn>(
                new Tavro::DSI::DSIColumn(factory.CreateNewSqlTypeMetadata(SQL_INTEGER), std::move(metadata))));
        }
    }

    bool RetrieveData(uint16_t, Tavro::Support::SqlData*, int64_t, int64_t) override { return false; }
    bool HasRowCount() override { return false; }
    uint64_t GetRowCount() override { return 0; }
    // The columns stay owned by the result set, and the pointer is valid only as long as it lives.
    Tavro::DSI::IColumns* GetSelectColumns() override { return &m_columns; }
    void GetCatalogName(Tavro::Support::tavro_wstring& out_name) override { out_name.Clear(); }
    void GetSchemaName(Tavro::Support::tavro_wstring& out_name) override { out_name.Clear(); }
    void GetTableName(Tavro::Support::tavro_wstring& out_name) override { out_name = m_name; }

protected:
    void DoCloseCursor() override {}
    void MoveToBeforeFirstRow() override {}
    // There is never a next row, which agrees with RetrieveData reporting no more data.
    bool MoveToNextRow() override { return false; }

private:
    Tavro::Support::tavro_wstring m_name;
    Tavro::DSI::DSIResultSetColumns m_columns;
};

// Installs the process's SQL type utilities the table nodes read, once.
inline Tavro::Support::AutoPtr<Tavro::SQLEngine::AETable> BenchTable(int in_first, int in_count)
{
    // An instance that is already there is kept, so repeated calls, or a benchmark that installed
    // its own, are not disturbed. This comes before the table node is made, as the node reads the
    // utilities.
    if (!Tavro::Support::SingletonWrapperT<Tavro::Support::SqlDataTypeUtilities>::HasInstance())
    {
        Tavro::Support::SingletonWrapperT<Tavro::Support::SqlDataTypeUtilities>::SetInstance(
            new Tavro::Support::SqlDataTypeUtilities());
    }
    return Tavro::Support::AutoPtr<Tavro::SQLEngine::AETable>(new Tavro::SQLEngine::AETable(
        Tavro::Support::SharedPtr<Tavro::SQLEngine::DSIExtResultSet>(new BenchResultSet(in_first, in_count))));
}

} // namespace FerrowBench
