// The table specifications and query relation of the table-definition
// tests and benchmark: columns by name, SQL type and length, and a
// FakeRelation that describes its columns, as a query's top node does.
#pragma once

#include "FakeRelation.h"

#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/DSIResultSetColumns.h"
#include "SQLEngine/TableSpecification.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace DDLTesting {

using ETreeTesting::FakeRelation;
using Tavro::SQLEngine::TableConstraint;
using Tavro::SQLEngine::TableSpecification;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;
using Tavro::Support::tavro_wstring;

// One column of a specification or a query: its name, SQL type and length
// (0 keeps the type's default).
struct ColumnSpec
{
    std::string m_name;
    int16_t m_sqlType;
    uint64_t m_length = 0;
};

// Asks the shared factory for a new metadata object of the SQL type and hands it to the caller, so
// setting a length here changes no other column.
inline Tavro::Support::AutoPtr<Tavro::Support::SqlTypeMetadata> TypeOf(const ColumnSpec& in_column)
{
    Tavro::Support::AutoPtr<Tavro::Support::SqlTypeMetadata> type =
        Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
            ->CreateNewSqlTypeMetadata(in_column.m_sqlType);
    if (0 != in_column.m_length)
    {
        type->SetLengthOrIntervalPrecision(in_column.m_length);
    }
    return type;
}

// Adds the columns in the order given, so a column's position in the list is the number it is
// later asked for by. The column metadata gets only the name; type and length come through TypeOf.
inline AutoPtr<Tavro::DSI::IColumns> ColumnsOf(const std::vector<ColumnSpec>& in_columns)
{
    AutoPtr<Tavro::DSI::DSIResultSetColumns> columns(new Tavro::DSI::DSIResultSetColumns());
    for (const ColumnSpec& spec : in_columns)
    {
        AutoPtr<Tavro::DSI::DSIColumnMetadata> metadata(new Tavro::DSI::DSIColumnMetadata());
        metadata->m_name = tavro_wstring(spec.m_name);
        columns->AddColumn(
            AutoPtr<Tavro::DSI::IColumn>(new Tavro::DSI::DSIResultSetColumn(TypeOf(spec), std::move(metadata))));
    }
    // Detach gives up ownership before the pointer is wrapped again as the interface type, so
    // exactly one AutoPtr deletes the columns.
    return AutoPtr<Tavro::DSI::IColumns>(columns.Detach());
}

inline SharedPtr<TableSpecification> Specification(const std::string& in_catalog, const std::string& in_schema,
                                                   const std::string& in_name,
                                                   const std::vector<ColumnSpec>& in_columns)
{
    Tavro::Support::AutoVector<TableConstraint> noConstraints;
    return SharedPtr<TableSpecification>(new TableSpecification(tavro_wstring(in_catalog), tavro_wstring(in_schema),
                                                                tavro_wstring(in_name), noConstraints,
                                                                ColumnsOf(in_columns)));
}

// A FakeRelation that also describes its columns, as a query's top node does.
class QueryRelation : public FakeRelation
{
public:
    // The base class takes only the SQL types, so the lengths are put on its column types in the
    // body. Each row must hold its cells in the order of the columns.
    QueryRelation(const std::vector<ColumnSpec>& in_columns, std::vector<Row> in_rows)
        : FakeRelation(SqlTypes(in_columns), std::move(in_rows)), m_columns(ColumnsOf(in_columns))
    {
        for (uint16_t column = 0; column < in_columns.size(); ++column)
        {
            // Takes the length from the described column, so that the type used for the data and
            // the one GetColumn reports agree. For {"v", SQL_VARCHAR, 100000} both hold 100000;
            // for a length of 0 both hold the type's default.
            GetColumnType(column)->SetLengthOrIntervalPrecision(
                m_columns->GetColumn(column)->GetMetadata()->GetLengthOrIntervalPrecision());
        }
    }

    // The pointer belongs to m_columns and is valid only as long as the relation lives.
    Tavro::DSI::IColumn* GetColumn(uint16_t in_column) override { return m_columns->GetColumn(in_column); }
    void Close() override
    {
        FakeRelation::Close();
        // Counts each call, whether or not the relation was open, so a test can tell a single
        // close from a repeated one.
        ++m_closeCount;
    }

    size_t m_closeCount = 0;

private:
    // Static because it runs while the base class is being constructed, before the members of this
    // class exist.
    static std::vector<int16_t> SqlTypes(const std::vector<ColumnSpec>& in_columns)
    {
        std::vector<int16_t> types;
        for (const ColumnSpec& column : in_columns)
        {
            types.push_back(column.m_sqlType);
        }
        return types;
    }

    AutoPtr<Tavro::DSI::IColumns> m_columns;
};

} // namespace DDLTesting
