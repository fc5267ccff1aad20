#include "TestColumns.h"

#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/IConnection.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <sqlext.h>

namespace FerrowTest {

using Tavro::Support::AutoPtr;
using Tavro::Support::tavro_wstring;

TestColumns::TestColumns(Tavro::DSI::IConnection& in_connection, const std::vector<TestColumnSpec>& in_columns)
    : DSIResultSetColumns(true)
{
    for (const TestColumnSpec& spec : in_columns)
    {
        AutoPtr<Tavro::Support::SqlTypeMetadata> type =
            in_connection.GetSqlTypeMetadataFactory()->CreateNewSqlTypeMetadata(spec.m_sqlType);
        if (0 != spec.m_length)
        {
            type->SetLengthOrIntervalPrecision(spec.m_length);
        }
        if (-1 != spec.m_precision)
        {
            type->SetPrecision(spec.m_precision);
        }
        if (spec.m_scale >= 0)
        {
            type->SetScale(spec.m_scale);
        }
        AutoPtr<Tavro::DSI::DSIColumnMetadata> metadata(new Tavro::DSI::DSIColumnMetadata());
        metadata->m_name = tavro_wstring(spec.m_name);
        metadata->m_label = tavro_wstring(spec.m_name);
        metadata->m_unnamed = spec.m_name.empty();
        metadata->m_nullable = spec.m_nullable;
        if (type->IsCharacterOrBinaryType())
        {
            metadata->m_charOrBinaryLength = static_cast<uint32_t>(type->GetLengthOrIntervalPrecision());
        }
        AddColumn(
            AutoPtr<Tavro::DSI::IColumn>(new Tavro::DSI::DSIResultSetColumn(std::move(type), std::move(metadata))));
    }
}

std::vector<TestColumnSpec> TestColumns::EverySqlType()
{
    static const int16_t TYPES[] = {SQL_CHAR,
                                    SQL_VARCHAR,
                                    SQL_LONGVARCHAR,
                                    SQL_WCHAR,
                                    SQL_WVARCHAR,
                                    SQL_WLONGVARCHAR,
                                    SQL_DECIMAL,
                                    SQL_NUMERIC,
                                    SQL_SMALLINT,
                                    SQL_INTEGER,
                                    SQL_REAL,
                                    SQL_FLOAT,
                                    SQL_DOUBLE,
                                    SQL_BIT,
                                    SQL_TINYINT,
                                    SQL_BIGINT,
                                    SQL_BINARY,
                                    SQL_VARBINARY,
                                    SQL_LONGVARBINARY,
                                    SQL_TYPE_DATE,
                                    SQL_TYPE_TIME,
                                    SQL_TYPE_TIMESTAMP,
                                    SQL_INTERVAL_YEAR,
                                    SQL_INTERVAL_MONTH,
                                    SQL_INTERVAL_DAY,
                                    SQL_INTERVAL_HOUR,
                                    SQL_INTERVAL_MINUTE,
                                    SQL_INTERVAL_SECOND,
                                    SQL_INTERVAL_YEAR_TO_MONTH,
                                    SQL_INTERVAL_DAY_TO_HOUR,
                                    SQL_INTERVAL_DAY_TO_MINUTE,
                                    SQL_INTERVAL_DAY_TO_SECOND,
                                    SQL_INTERVAL_HOUR_TO_MINUTE,
                                    SQL_INTERVAL_HOUR_TO_SECOND,
                                    SQL_INTERVAL_MINUTE_TO_SECOND,
                                    SQL_GUID};
    std::vector<TestColumnSpec> columns;
    for (int16_t type : TYPES)
    {
        TestColumnSpec spec;
        spec.m_sqlType = type;
        spec.m_name = "t" + std::to_string(type);
        columns.push_back(spec);
    }
    return columns;
}

} // namespace FerrowTest
