// The schema-rowset adapters that convert single values: each is a table of
// the columns it reshapes.
#include "DSI/SchemaResultAdapters.h"

#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/DSITypeUtilities.h"
#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "SchemaValues.h"
#include "Support/SingletonWrapperT.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <sqlext.h>

namespace Tavro {
namespace DSI {

namespace {

using C = SchemaConversion;
// Marks a rule without an unsigned-attribute column. It is not used as a position, because
// m_unsignedPosition is read just for OLEDB_TYPE_CODE rules, and those name a real one.
const uint16_t NONE = 0;

// position, conversion, replaced, name, SQL type, unsigned, nullable, unsigned-attribute position
const SchemaColumnRule COLUMN_PRIVILEGES[] = {
    {9, C::YES_TO_BOOLEAN, true, L"IS_GRANTABLE", SQL_BIT, false, 0, NONE}};
const SchemaColumnRule TABLE_PRIVILEGES[] = {
    {6, C::YES_TO_BOOLEAN, true, L"IS_GRANTABLE", SQL_BIT, false, 0, NONE}};
// Positions count from zero: ORDINAL_POSITION, the seventh column of the OLE DB COLUMNS rowset, is
// 6. A FORWARD rule changes the column's description and leaves its values alone. DATA_TYPE also
// names position 28, whose value decides between signed and unsigned type codes.
const SchemaColumnRule COLUMNS[] = {
    {6, C::FORWARD, true, L"ORDINAL_POSITION", SQL_INTEGER, true, 1, NONE},
    {10, C::YES_TO_BOOLEAN, true, L"IS_NULLABLE", SQL_BIT, false, 0, NONE},
    {11, C::OLEDB_TYPE_CODE, true, L"DATA_TYPE", SQL_SMALLINT, true, 0, 28},
    {14, C::FORWARD, true, L"CHARACTER_OCTET_LENGTH", SQL_INTEGER, true, 1, NONE},
    {15, C::FORWARD, true, L"NUMERIC_PRECISION", SQL_SMALLINT, true, 1, NONE}};
const SchemaColumnRule PROCEDURE_COLUMNS[] = {
    {7, C::FORWARD, true, L"ORDINAL_POSITION", SQL_INTEGER, true, 1, NONE},
    {8, C::YES_TO_BOOLEAN, true, L"IS_NULLABLE", SQL_BIT, false, 0, NONE},
    {9, C::OLEDB_TYPE_CODE, true, L"DATA_TYPE", SQL_SMALLINT, true, 0, 16},
    {12, C::FORWARD, true, L"CHARACTER_OCTET_LENGTH", SQL_INTEGER, true, 0, NONE},
    {13, C::FORWARD, true, L"NUMERIC_PRECISION", SQL_INTEGER, true, 0, NONE}};
// The two action columns are nullable because ActionName has no name for some codes, and the cell
// is then NULL.
const SchemaColumnRule FOREIGN_KEYS[] = {
    {12, C::FORWARD, true, L"ORDINAL", SQL_INTEGER, true, 0, NONE},
    {13, C::ACTION_NAME, true, L"UPDATE_RULE", SQL_WVARCHAR, false, 1, NONE},
    {14, C::ACTION_NAME, true, L"DELETE_RULE", SQL_WVARCHAR, false, 1, NONE}};
const SchemaColumnRule PRIMARY_KEYS[] = {{6, C::FORWARD, true, L"ORDINAL", SQL_INTEGER, true, 0, NONE}};
// Only the values change here. The column keeps its wrapped description, so name and type stay
// unset; MakeColumn is not called for such a rule.
const SchemaColumnRule PROCEDURES[] = {{3, C::PLUS_ONE, false, nullptr, 0, false, 0, NONE}};

// The array reference lets the compiler deduce the length, so a table can grow without a count to
// update.
template <size_t N>
constexpr size_t Count(const SchemaColumnRule (&)[N])
{
    return N;
}

bool Converts(const SchemaColumnRule& in_rule)
{
    return C::FORWARD != in_rule.m_conversion;
}

// Referential actions by their ODBC codes; 1 (restrict) has no OLE DB name.
const wchar_t* ActionName(int64_t in_code)
{
    // An unknown code ends in the default branch like 1 does, and RetrieveData turns the nullptr
    // into a NULL cell.
    switch (in_code)
    {
        case SQL_CASCADE:
            return L"CASCADE";
        case SQL_SET_NULL:
            return L"SET NULL";
        case SQL_NO_ACTION:
            return L"NO ACTION";
        case SQL_SET_DEFAULT:
            return L"SET DEFAULT";
        default:
            return nullptr;
    }
}

} // namespace

// Keeps the pointer and copies no rules, so the table must outlive the adapter. The tables above
// are namespace-scope arrays and do.
ConvertingSchemaResultAdapter::ConvertingSchemaResultAdapter(const SchemaColumnRule* in_rules, size_t in_ruleCount)
    : m_rules(in_rules), m_ruleCount(in_ruleCount)
{
}

ConvertingSchemaResultAdapter::~ConvertingSchemaResultAdapter()
{
    // The holders and columns refer to the wrapped result's column types.
    m_values.DeleteClear();
    m_columns.Attach(nullptr);
}

const SchemaColumnRule* ConvertingSchemaResultAdapter::FindRule(uint16_t in_column) const
{
    // The first rule for a position wins, so a table should hold one rule per position. No match
    // gives nullptr, which callers take as "pass through".
    for (size_t i = 0; i < m_ruleCount; ++i)
    {
        if (m_rules[i].m_position == in_column)
        {
            return &m_rules[i];
        }
    }
    return nullptr;
}

void ConvertingSchemaResultAdapter::TakeResult(Support::AutoPtr<IResult> in_result)
{
    // Old holders and columns go before TakeWrappedResult replaces the result they refer to. In
    // the reverse order they could refer to column types that are gone.
    m_values.DeleteClear();
    m_columns.Attach(nullptr);
    TakeWrappedResult(std::move(in_result));
    IColumns* wrapped = Wrapped().GetSelectColumns();
    Support::AutoPtr<ColumnsMetadataAdapter> columns(new ColumnsMetadataAdapter(wrapped));
    for (size_t i = 0; i < m_ruleCount; ++i)
    {
        // Replacing and converting are separate choices. In FOREIGN_KEYS, position 12 gets a new
        // column but no holder and 13 gets both; in PROCEDURES, position 3 gets a holder alone.
        const SchemaColumnRule& rule = m_rules[i];
        if (rule.m_replaced)
        {
            columns->AddMappedColumn(rule.m_position,
                                     SchemaValues::MakeColumn(rule.m_name, rule.m_sqlType, rule.m_isUnsigned,
                                                              rule.m_nullable));
        }
        if (!Converts(rule))
        {
            continue;
        }
        // The holder takes the wrapped column's type, not the replacement's, since the wrapped
        // result writes its own representation into it: a flag may arrive as text and leave as a
        // bit.
        m_values.TakeOwnership(rule.m_position, SchemaValues::MakeHolder(*wrapped, rule.m_position).Detach());
        if (C::OLEDB_TYPE_CODE == rule.m_conversion)
        {
            // A type code is worked out from two cells, so the COLUMNS rule for 11 leaves holders
            // at both 11 and 28.
            m_values.TakeOwnership(rule.m_unsignedPosition,
                                   SchemaValues::MakeHolder(*wrapped, rule.m_unsignedPosition).Detach());
        }
    }
    m_columns = std::move(columns);
}

IColumns* ConvertingSchemaResultAdapter::GetSelectColumns()
{
    // One replaced column is enough to need the mixed list. Without any, callers get the wrapped
    // list itself.
    for (size_t i = 0; i < m_ruleCount; ++i)
    {
        if (m_rules[i].m_replaced)
        {
            return m_columns.Get();
        }
    }
    return Wrapped().GetSelectColumns();
}

void ConvertingSchemaResultAdapter::SetDataNeeded(uint16_t in_column, bool in_dataNeeded)
{
    const SchemaColumnRule* rule = FindRule(in_column);
    // Asking for the type code also asks for the attribute its conversion reads: in COLUMNS,
    // needing 11 also requests 28. A false request is not spread to 28, which may be wanted in its
    // own right.
    if (in_dataNeeded && nullptr != rule && C::OLEDB_TYPE_CODE == rule->m_conversion)
    {
        Wrapped().SetDataNeeded(rule->m_unsignedPosition, true);
    }
    Wrapped().SetDataNeeded(in_column, in_dataNeeded);
}

Support::SqlData& ConvertingSchemaResultAdapter::SourceValue(uint16_t in_position)
{
    auto found = m_values.find(in_position);
    TAVRO_ASSERT(m_values.end() != found);
    Support::SqlData& value = *found->second;
    // The holder is reused from row to row, so a NULL left by an earlier row is cleared before the
    // fetch.
    value.SetNull(false);
    Wrapped().RetrieveData(in_position, &value, 0, -1);
    return value;
}

bool ConvertingSchemaResultAdapter::RetrieveData(uint16_t in_column, Support::SqlData* io_data, int64_t in_offset,
                                                 int64_t in_maxSize)
{
    const SchemaColumnRule* rule = FindRule(in_column);
    if (nullptr == rule || !Converts(*rule))
    {
        // Without a conversion the value goes straight from the wrapped result into the caller's
        // data, offset and size limit included.
        return Wrapped().RetrieveData(in_column, io_data, in_offset, in_maxSize);
    }
    Support::SqlData& source = SourceValue(in_column);
    // Checked before the switch, so the conversions below can rely on a source that is not NULL.
    if (source.IsNull())
    {
        io_data->SetNull(true);
        return false;
    }
    switch (rule->m_conversion)
    {
        case C::YES_TO_BOOLEAN:
            SchemaValues::PutByte(*io_data, SchemaValues::IsYes(source) ? 1 : 0);
            return false;
        case C::OLEDB_TYPE_CODE:
        {
            Support::SqlData& unsignedAttribute = SourceValue(rule->m_unsignedPosition);
            // A NULL or zero attribute counts as signed, any other value as unsigned.
            const bool isSigned = unsignedAttribute.IsNull() || 0 == SchemaValues::IntegerOf(unsignedAttribute);
            SchemaValues::PutUInt16(*io_data, SchemaValues::OleDbTypeCode(SchemaValues::IntegerOf(source), isSigned));
            return false;
        }
        case C::ACTION_NAME:
        {
            const wchar_t* name = ActionName(SchemaValues::IntegerOf(source));
            if (nullptr == name)
            {
                io_data->SetNull(true);
                return false;
            }
            // Text is the one converted value that takes the offset and size limit; the fixed-size
            // ones are written whole and return false.
            return DSITypeUtilities::OutputWVarCharStringData(Support::tavro_wstring(name), io_data, in_offset,
                                                              in_maxSize);
        }
        case C::PLUS_ONE:
            // IntegerOf widens to 64 bits, so the sum is formed before it is narrowed: a source of
            // 1 is delivered as 2.
            SchemaValues::PutUInt16(*io_data, static_cast<uint16_t>(SchemaValues::IntegerOf(source) + 1));
            return false;
        case C::FORWARD:
            break;
    }
    return Wrapped().RetrieveData(in_column, io_data, in_offset, in_maxSize);
}

// This constructor and those below differ just in the rule table they pass, so reshaping another
// column takes a new table row rather than new code.
ColumnPrivilegesResultAdapter::ColumnPrivilegesResultAdapter()
    : ConvertingSchemaResultAdapter(COLUMN_PRIVILEGES, Count(COLUMN_PRIVILEGES))
{
}

TablePrivilegesResultAdapter::TablePrivilegesResultAdapter()
    : ConvertingSchemaResultAdapter(TABLE_PRIVILEGES, Count(TABLE_PRIVILEGES))
{
}

ColumnsSchemaResultAdapter::ColumnsSchemaResultAdapter() : ConvertingSchemaResultAdapter(COLUMNS, Count(COLUMNS))
{
}

ProcedureColumnsResultAdapter::ProcedureColumnsResultAdapter()
    : ConvertingSchemaResultAdapter(PROCEDURE_COLUMNS, Count(PROCEDURE_COLUMNS))
{
}

ForeignKeysResultAdapter::ForeignKeysResultAdapter()
    : ConvertingSchemaResultAdapter(FOREIGN_KEYS, Count(FOREIGN_KEYS))
{
}

PrimaryKeysResultAdapter::PrimaryKeysResultAdapter()
    : ConvertingSchemaResultAdapter(PRIMARY_KEYS, Count(PRIMARY_KEYS))
{
}

ProceduresResultAdapter::ProceduresResultAdapter() : ConvertingSchemaResultAdapter(PROCEDURES, Count(PROCEDURES))
{
}

} // namespace DSI
} // namespace Tavro
