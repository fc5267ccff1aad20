#include "SQLEngine/DSIExtColumnFactory.h"

#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/IConnection.h"
#include "DSI/IStatement.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <sqlext.h>

namespace Tavro {
namespace SQLEngine {

using DSI::DSIColumnMetadata;
using DSI::DSIResultSetColumn;
using Support::AutoPtr;
using Support::NumberConverter;
using Support::SqlTypeMetadata;
using Support::tavro_wstring;

namespace {

typedef std::vector<tavro_wstring> TypeParameters;

void RequireAtMost(size_t in_count, const TypeParameters& in_parameters, const tavro_wstring& in_typeName)
{
    if (in_parameters.size() > in_count)
    {
        SETHROW(SE_ERR_INVALID_NUM_TYPE_PARAMS, in_typeName);
    }
}

// Intervals whose last field is SECOND also take the precision of the seconds.
bool EndsInSecond(int16_t in_sqlType)
{
    return (SQL_INTERVAL_SECOND == in_sqlType) || (SQL_INTERVAL_DAY_TO_SECOND == in_sqlType) ||
           (SQL_INTERVAL_HOUR_TO_SECOND == in_sqlType) || (SQL_INTERVAL_MINUTE_TO_SECOND == in_sqlType);
}

bool IsTimeOrTimestamp(int16_t in_sqlType)
{
    return (SQL_TIME == in_sqlType) || (SQL_TYPE_TIME == in_sqlType) || (SQL_TIMESTAMP == in_sqlType) ||
           (SQL_TYPE_TIMESTAMP == in_sqlType);
}

} // namespace

DSIExtColumnFactory::DSIExtColumnFactory(DSIExtSqlDataEngine* in_dataEngine) : m_dataEngine(in_dataEngine) {}

AutoPtr<DSIResultSetColumn>
DSIExtColumnFactory::CreateColumn(const tavro_wstring& in_catalog, const tavro_wstring& in_schema,
                                  const tavro_wstring& in_table, const tavro_wstring& in_column,
                                  const tavro_wstring& in_typeName, const TypeParameters& in_typeParameters,
                                  DSI::DSINullable in_nullable)
{
    AutoPtr<DSIResultSetColumn> custom =
        CreateCustomColumn(in_catalog, in_schema, in_table, in_column, in_typeName, in_typeParameters, in_nullable);
    if (!custom.IsNull())
    {
        return custom;
    }
    const int16_t sqlType = m_dataEngine->GetContext()->GetSqlTypeForTypeName(in_typeName);
    if (0 == sqlType)
    {
        SETHROW(SE_ERR_INVALID_SQL_TYPE_SPECIFIED, in_typeName);
    }

    AutoPtr<DSIColumnMetadata> columnMetadata(new DSIColumnMetadata(DSIColumnMetadata::GetDefaultCollation()));
    columnMetadata->m_catalogName = in_catalog;
    columnMetadata->m_schemaName = in_schema;
    columnMetadata->m_tableName = in_table;
    columnMetadata->m_name = in_column;
    columnMetadata->m_label = in_column;
    columnMetadata->m_unnamed = in_column.IsNull() || in_column.IsEmpty();
    columnMetadata->m_nullable = in_nullable;

    AutoPtr<SqlTypeMetadata> type =
        m_dataEngine->GetStatement()->GetParentConnection()->GetSqlTypeMetadataFactory()->CreateNewSqlTypeMetadata(
            sqlType, false, Support::TDW_BUFFER_OWNED);
    ApplyTypeParameters(in_typeName, in_typeParameters, *type, columnMetadata->m_charOrBinaryLength);
    return AutoPtr<DSIResultSetColumn>(new DSIResultSetColumn(std::move(type), std::move(columnMetadata)));
}

AutoPtr<DSIResultSetColumn> DSIExtColumnFactory::CreateCustomColumn(const tavro_wstring&, const tavro_wstring&,
                                                                    const tavro_wstring&, const tavro_wstring&,
                                                                    const tavro_wstring&, const TypeParameters&,
                                                                    DSI::DSINullable)
{
    return AutoPtr<DSIResultSetColumn>();
}

void DSIExtColumnFactory::ApplyTypeParameters(const tavro_wstring& in_typeName, const TypeParameters& in_typeParameters,
                                              SqlTypeMetadata& io_type, uint32_t& io_declaredSize)
{
    RequireAtMost(2, in_typeParameters, in_typeName);
    const int16_t sqlType = io_type.GetSqlType();
    if (io_type.IsCharacterOrBinaryType())
    {
        RequireAtMost(1, in_typeParameters, in_typeName);
        if (1 == in_typeParameters.size())
        {
            const uint32_t length = NumberConverter::ConvertWStringToUInt32(in_typeParameters[0], true);
            io_type.SetLengthOrIntervalPrecision(length);
            io_declaredSize = length;
        }
    }
    else if (io_type.IsIntervalType())
    {
        if ((2 == in_typeParameters.size()) && !EndsInSecond(sqlType))
        {
            SETHROW(SE_ERR_INVALID_NUM_TYPE_PARAMS, in_typeName);
        }
        if (!in_typeParameters.empty())
        {
            io_type.SetLengthOrIntervalPrecision(
                NumberConverter::ConvertWStringToUIntNative(in_typeParameters[0], true));
        }
        if (2 == in_typeParameters.size())
        {
            io_type.SetPrecision(NumberConverter::ConvertWStringToInt16(in_typeParameters[1], true));
        }
    }
    else if (IsTimeOrTimestamp(sqlType))
    {
        RequireAtMost(1, in_typeParameters, in_typeName);
        if (1 == in_typeParameters.size())
        {
            io_type.SetPrecision(NumberConverter::ConvertWStringToInt16(in_typeParameters[0], true));
        }
    }
    else if ((SQL_NUMERIC == sqlType) || (SQL_DECIMAL == sqlType))
    {
        if (2 == in_typeParameters.size())
        {
            io_type.SetScale(NumberConverter::ConvertWStringToInt16(in_typeParameters[1], true));
        }
        if (!in_typeParameters.empty())
        {
            io_type.SetPrecision(NumberConverter::ConvertWStringToInt16(in_typeParameters[0], true));
        }
    }
    else
    {
        RequireAtMost(0, in_typeParameters, in_typeName);
    }
}

} // namespace SQLEngine
} // namespace Tavro
