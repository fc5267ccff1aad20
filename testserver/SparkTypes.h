// Spark's types as the test server reports them: a column's declared type
// text (what CREATE TABLE wrote, or what a catalog result declares) gives its
// TTypeId, its qualifiers and, for complex types, its components; values
// travel in the member of a row set that the type selects.
#pragma once

#include "SqlEngine.h"

#include <thrift-generated/TCLIService_types.h>

#include <string>
#include <utility>
#include <vector>

namespace FerrowTestServer {

namespace hive = apache::hive::service::cli::thrift;

// The member of TColumn / TColumnValue that carries a type's values.
enum class ValueMember
{
    Bool,
    Byte,
    I16,
    I32,
    I64,
    Double,
    String,
    Binary
};

struct SparkType
{
    hive::TTypeId::type id = hive::TTypeId::STRING_TYPE;
    std::string name;  // Spark's name in upper case, e.g. "DECIMAL(10,2)", "ARRAY<INT>"
    int precision = 0; // DECIMAL
    int scale = 0;     // DECIMAL
    int maxLength = 0; // CHAR and VARCHAR
    // ARRAY: the element; MAP: key and value; STRUCT: the fields.
    std::vector<std::pair<std::string, SparkType>> components;
};

// The type a declared type text names; text naming no type is STRING.
SparkType ParseDeclaredType(const std::string& declared);

// A result column's type: its declared type, or for an expression one
// inferred from the values it holds.
SparkType ColumnType(const ResultTable& table, std::size_t column);

// The TYPE_NAME a catalog result gives the type: Spark's ANSI interval names,
// or before them Hive's "interval_year_month" and "interval_day_time".
std::string CatalogTypeName(const SparkType& type, bool ansiIntervalNames);

hive::TTypeDesc TypeDescOf(const SparkType& type);
ValueMember MemberOf(hive::TTypeId::type id);

// What the JDBC-style catalog results report of a type.
struct TypeFacts
{
    int jdbcType;
    bool hasColumnSize;
    int columnSize;
    bool hasDecimalDigits;
    int decimalDigits;
    bool numeric;
};
TypeFacts FactsOf(const SparkType& type);

// The types GetTypeInfo lists, one per TTypeId the server serves.
std::vector<SparkType> ServedTypes();

// A value as text, in Spark's form for the type (DECIMAL with its scale,
// doubles in their shortest form).
std::string CellText(const Cell& cell, const SparkType& type);
bool CellBool(const Cell& cell);
std::int64_t CellInteger(const Cell& cell);
double CellDouble(const Cell& cell);

} // namespace FerrowTestServer
