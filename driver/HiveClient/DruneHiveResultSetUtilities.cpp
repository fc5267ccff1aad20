#include "driver/HiveClient/DruneHiveResultSetUtilities.h"
#include "Support/NameCase.h"

#include "DruneClientLog.h"
#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneSettings.h"
#include "driver/Utils/DruneUtils.h"

#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/DSIResultSetColumns.h"
#include "DSI/IColumns.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "Support/NarrowStringUtilities.h"
#include "Support/NumberConverter.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Tools/trace.h"

#include <thrift-generated/TCLIService_types.h>

#include <sqlext.h>

#include <cctype>

namespace Tavro {
namespace Drune {

using Support::AutoPtr;
using Support::SqlTypeMetadata;
using Support::tavro_wstring;

bool DruneCaseInsensitiveLess::operator()(const std::string& in_left, const std::string& in_right) const
{
    const size_t common = std::min(in_left.size(), in_right.size());
    for (size_t i = 0; i < common; ++i)
    {
        const auto left = static_cast<unsigned char>(Support::AsciiToLower(in_left[i]));
        const auto right = static_cast<unsigned char>(Support::AsciiToLower(in_right[i]));
        if (left != right)
        {
            return left < right;
        }
    }
    return in_left.size() < in_right.size();
}

const std::map<std::string, int16_t, DruneCaseInsensitiveLess> HIVE_TYPE_TO_SQL_TYPE_MAP = {
#define DRUNE_HIVE_TYPE(name, typeId, sqlType) {name, sqlType},
#include "driver/HiveClient/DruneHiveTypes.def"
#undef DRUNE_HIVE_TYPE
};

const std::map<int32_t, int16_t> HIVE_TYPE_ID_TO_SQL_TYPE_MAP = {
#define DRUNE_HIVE_TYPE(name, typeId, sqlType) {apache::hive::service::cli::thrift::TTypeId::typeId, sqlType},
#include "driver/HiveClient/DruneHiveTypes.def"
#undef DRUNE_HIVE_TYPE
};

namespace {

const char CLASS_NAME[] = "DruneHiveResultSetUtilities";
const char CHAR_TYPE_NAME_PREFIX[] = "char";
const char VARCHAR_TYPE_NAME_PREFIX[] = "varchar";
const char DECIMAL_TYPE_NAME_PREFIX[] = "decimal";
const char LIMIT_ZERO_DOT_UCASE[] = "LIMIT_ZERO.";
const char LIMIT_ZERO_DOT_LCASE[] = "limit_zero.";

// The statements that yield a result set whatever follows the keyword.
const std::pair<const char*, const char*> RESULT_SET_KEYWORDS[] = {
    {SELECT_UCASE, SELECT_LCASE}, {"SHOW", "show"}, {"DESC", "desc"},
    {FROM_UCASE, FROM_LCASE},     {"WITH", "with"}, {"EXPLAIN", "explain"},
};

// The interval type names servers send in catalog results: Hive's two and
// Spark's ANSI forms (from 3.2), each with the ODBC type of its leading and
// trailing fields.
const std::pair<const char*, int16_t> INTERVAL_TYPE_NAMES[] = {
    {"interval_year_month", SQL_INTERVAL_YEAR_TO_MONTH},
    {"interval_day_time", SQL_INTERVAL_DAY_TO_SECOND},
    {"INTERVAL YEAR", SQL_INTERVAL_YEAR},
    {"INTERVAL MONTH", SQL_INTERVAL_MONTH},
    {"INTERVAL YEAR TO MONTH", SQL_INTERVAL_YEAR_TO_MONTH},
    {"INTERVAL DAY", SQL_INTERVAL_DAY},
    {"INTERVAL HOUR", SQL_INTERVAL_HOUR},
    {"INTERVAL MINUTE", SQL_INTERVAL_MINUTE},
    {"INTERVAL SECOND", SQL_INTERVAL_SECOND},
    {"INTERVAL DAY TO HOUR", SQL_INTERVAL_DAY_TO_HOUR},
    {"INTERVAL DAY TO MINUTE", SQL_INTERVAL_DAY_TO_MINUTE},
    {"INTERVAL DAY TO SECOND", SQL_INTERVAL_DAY_TO_SECOND},
    {"INTERVAL HOUR TO MINUTE", SQL_INTERVAL_HOUR_TO_MINUTE},
    {"INTERVAL HOUR TO SECOND", SQL_INTERVAL_HOUR_TO_SECOND},
    {"INTERVAL MINUTE TO SECOND", SQL_INTERVAL_MINUTE_TO_SECOND},
};

// The name with each run of blanks as one and none around it.
std::string WithSingleBlanks(const std::string& in_name)
{
    std::string collapsed;
    bool blank = false;
    for (const char c : in_name)
    {
        if (std::isspace(static_cast<unsigned char>(c)))
        {
            blank = !collapsed.empty();
            continue;
        }
        if (blank)
        {
            collapsed += ' ';
            blank = false;
        }
        collapsed += c;
    }
    return collapsed;
}

// The ODBC interval type a type name names, or 0 when it names none. Asked
// for every column of a result: other names leave at the first word.
int16_t IntervalSqlTypeOf(const std::string& in_typeName)
{
    const size_t start = in_typeName.find_first_not_of(" \t\n\r\f\v");
    if (std::string::npos == start ||
        !Support::AsciiStartsWithNoCase(std::string_view(in_typeName).substr(start), "interval"))
    {
        return 0;
    }
    const std::string name = WithSingleBlanks(in_typeName);
    for (const auto& entry : INTERVAL_TYPE_NAMES)
    {
        if (Support::AsciiEqualNoCase(name, entry.first))
        {
            return entry.second;
        }
    }
    return 0;
}

const int16_t DEFAULT_CHAR_LENGTH = 255;
const int16_t MAX_DECIMAL_PRECISION = 38;
const int16_t INTERVAL_PRECISION = 9;

bool IsDayTimeInterval(Support::TDWType in_type)
{
    return (Support::TDW_SQL_INTERVAL_DAY <= in_type && in_type <= Support::TDW_SQL_INTERVAL_MINUTE_TO_SECOND) ||
           Support::TDW_SQL_INTERVAL_SECOND == in_type;
}

AutoPtr<SqlTypeMetadata> NewTypeMetadata(int16_t in_sqlType)
{
    return Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
        in_sqlType, false, Support::TDW_BUFFER_OWNED);
}

DSI::DSIColumnMetadata* CreateResultSetColumnBasicInfo(const DruneColumnNames& in_names,
                                                       const tavro_wstring& in_columnName,
                                                       const DruneSettings& in_settings)
{
    DSI::DSIColumnMetadata* metadata = new DSI::DSIColumnMetadata();
    metadata->m_name = in_columnName;
    metadata->m_label = in_columnName;
    metadata->m_tableName = in_names.m_table;
    metadata->m_catalogName = in_names.m_catalog;
    metadata->m_schemaName = in_names.m_schema;
    metadata->m_nullable = DSI::DSI_NULLABLE;
    metadata->m_searchable = DSI::DSI_PRED_BASIC;
    metadata->m_updatable = in_settings.m_updatableColumns ? DSI::DSI_WRITE : DSI::DSI_READ_ONLY;
    metadata->m_caseSensitive = false;
    metadata->m_autoUnique = false;
    metadata->m_unnamed = false;
    metadata->m_sortable = true;
    metadata->m_collatingCoercibility = static_cast<DSI::DSICollatingCoercibility>(2);
    metadata->m_charOrBinaryLength = 0;
    return metadata;
}

// A character column of in_length characters.
void SetCharacterMetadata(SqlTypeMetadata& io_type, DSI::DSIColumnMetadata& io_column, uint64_t in_length)
{
    io_type.SetLengthOrIntervalPrecision(in_length);
    io_type.SetOctetLength(in_length);
    io_type.SetEncoding(Support::ENC_UTF_8);
    io_column.m_caseSensitive = true;
    io_column.m_charOrBinaryLength = static_cast<uint32_t>(in_length);
    io_column.m_searchable = DSI::DSI_PRED_SEARCHABLE;
}

void SetIntervalMetadataExt(SqlTypeMetadata& io_type)
{
    if (IsDayTimeInterval(io_type.GetTDWType()))
    {
        io_type.SetColumnSize(25);
        io_type.SetDisplaySize(26);
    }
    else
    {
        io_type.SetColumnSize(12);
        io_type.SetDisplaySize(13);
    }
    io_type.SetPrecision(INTERVAL_PRECISION);
    io_type.SetLengthOrIntervalPrecision(INTERVAL_PRECISION);
}

// The common tail of the builders: REAL and DOUBLE sizes, the type name, the
// column over both metadata objects.
DruneHiveResultSetUtilities::ColumnPtr FinishColumn(AutoPtr<SqlTypeMetadata> in_type, DSI::DSIColumnMetadata* in_column,
                                                    bool in_setApproximateSizes)
{
    AutoPtr<DSI::DSIColumnMetadata> column(in_column);
    if (in_setApproximateSizes)
    {
        const int16_t size = SQL_REAL == in_type->GetSqlType() ? 7 : (SQL_DOUBLE == in_type->GetSqlType() ? 15 : 0);
        if (0 != size)
        {
            in_type->SetLengthOrIntervalPrecision(static_cast<uint64_t>(size));
            in_type->SetPrecision(size);
        }
    }
    DruneHiveResultSetUtilities::RectifyTypeName(*in_type);
    return DruneHiveResultSetUtilities::ColumnPtr(new DSI::DSIResultSetColumn(in_type.Detach(), column.Detach()));
}

// The type name up to its first "(".
std::string TypePrefix(const std::string& in_typeName)
{
    return in_typeName.substr(0, in_typeName.find('('));
}

// The length inside "char(n)" or "varchar(n)"; unchanged when absent or not
// a number.
void ExtractCharVarcharColMaxLen(const std::string& in_typeName, int32_t& io_length)
{
    const std::string prefix = TypePrefix(in_typeName);
    if (!Support::IsEqualCI(prefix, CHAR_TYPE_NAME_PREFIX) && !Support::IsEqualCI(prefix, VARCHAR_TYPE_NAME_PREFIX))
    {
        return;
    }
    const size_t open = in_typeName.find('(');
    const size_t close = std::string::npos == open ? std::string::npos : in_typeName.find(')', open + 1);
    if (std::string::npos == close)
    {
        return;
    }
    try
    {
        io_length =
            Support::NumberConverter::ConvertStringToInt32(in_typeName.substr(open + 1, close - open - 1), true);
    }
    catch (const Support::ErrorException&)
    {
        // Not a number: the default length stands.
    }
}

// Precision and scale of "decimal(p,s)"; the defaults when the text does
// not give both.
void ExtractDecimalPrecisionScale(const std::string& in_typeName, int16_t& io_precision, int16_t& io_scale)
{
    const size_t open = in_typeName.find('(');
    const size_t comma = std::string::npos == open ? std::string::npos : in_typeName.find(',', open + 1);
    const size_t close = std::string::npos == comma ? std::string::npos : in_typeName.find(')', comma + 1);
    if (std::string::npos == close)
    {
        return;
    }
    try
    {
        io_precision =
            Support::NumberConverter::ConvertStringToInt16(in_typeName.substr(open + 1, comma - open - 1), true);
    }
    catch (const Support::ErrorException&)
    {
        return;
    }
    try
    {
        io_scale =
            Support::NumberConverter::ConvertStringToInt16(in_typeName.substr(comma + 1, close - comma - 1), true);
    }
    catch (const Support::ErrorException&)
    {
        // The converted precision stays with the default scale.
    }
}

// The projection list of the query's top projection, when it has as many
// entries as there are columns.
const SQLEngine::AEValueList* FindProjectionList(const SQLEngine::AEQuery& in_query, uint16_t in_columnCount,
                                                 Support::ILogger& in_log)
{
    const SQLEngine::AENode* node = 0 < in_query.GetChildCount() ? in_query.GetChild(0) : nullptr;
    while (nullptr != node && SQLEngine::AE_NT_RX_PROJECT != node->GetNodeType())
    {
        node = 0 < node->GetChildCount() ? node->GetChild(0) : nullptr;
    }
    const SQLEngine::AEValueList* list = nullptr;
    for (size_t i = 0; nullptr != node && nullptr == list && i < node->GetChildCount(); ++i)
    {
        const SQLEngine::AENode* child = node->GetChild(i);
        if (nullptr != child && SQLEngine::AE_NT_VALUELIST == child->GetNodeType())
        {
            list = child->GetAsValueList();
        }
    }
    if (nullptr == list)
    {
        TAVRO_TRACE(2, "Failed to find the AEProject.");
        in_log.LogWarning(DRUNE_LOG_NAMESPACE, CLASS_NAME, "CreateResultSetColumns", "Failed to find the AEProject.");
        return nullptr;
    }
    if (list->GetChildCount() != in_columnCount)
    {
        const int listLength = static_cast<int>(list->GetChildCount());
        TAVRO_TRACE(2, "Found an AEProject that does not match the column count: (%d, %d).", listLength,
                    static_cast<int>(in_columnCount));
        in_log.LogWarning(DRUNE_LOG_NAMESPACE, CLASS_NAME, "CreateResultSetColumns",
                          "Found an AEProject that does not match the column count: (%d, %d).", listLength,
                          static_cast<int>(in_columnCount));
        return nullptr;
    }
    return list;
}

// "relation.column" when the projection entry is a column of a relation
// (through a proxy), else the name unchanged.
void QualifyColumnName(const SQLEngine::AEValueList& in_list, size_t in_index, tavro_wstring& io_name)
{
    const SQLEngine::AEValueExpr* value = in_list.GetChild(in_index);
    if (nullptr == value)
    {
        return;
    }
    // The engine's downcasts raise for another kind of node: the node type
    // decides first.
    Support::SharedPtr<SQLEngine::AEValueExpr> referenced;
    if (SQLEngine::AE_NT_VX_PROXYCOLUMN == value->GetNodeType())
    {
        referenced = value->GetAsProxyColumn()->GetRefVal();
        if (!referenced.IsNull())
        {
            value = referenced.Get();
        }
    }
    if (SQLEngine::AE_NT_VX_COLUMN != value->GetNodeType())
    {
        return;
    }
    const SQLEngine::AEColumn* column = value->GetAsColumn();
    tavro_wstring relationName("");
    if (const SQLEngine::AENamedRelationalExpr* relation = column->GetNamedRelationalExpr())
    {
        relation->GetTableName(relationName);
    }
    io_name = relationName + tavro_wstring(".") + io_name;
}

// True when in_text, after leading blanks, begins with the keyword.
bool BeginsWith(std::string_view in_upper, std::string_view in_lower, const std::string& in_text)
{
    return DruneUtils::IsStringBeginsWith(in_upper, in_lower, in_text);
}

// A CHAR or, declared, a VARCHAR column of in_length characters.
DruneHiveResultSetUtilities::ColumnPtr CreateCharacterColumn(const DruneColumnNames& in_names,
                                                             const tavro_wstring& in_columnName,
                                                             const DruneSettings& in_settings, int32_t in_length,
                                                             bool in_isVarchar)
{
    const bool wide = in_settings.m_useUnicodeSqlCharacterTypes;
    AutoPtr<SqlTypeMetadata> type = NewTypeMetadata(in_isVarchar ? (wide ? int16_t(SQL_WVARCHAR) : int16_t(SQL_VARCHAR))
                                                                 : (wide ? int16_t(SQL_WCHAR) : int16_t(SQL_CHAR)));
    DSI::DSIColumnMetadata* column = CreateResultSetColumnBasicInfo(in_names, in_columnName, in_settings);
    if (in_isVarchar)
    {
        // User data type 1 names the column "VARCHAR" rather than "STRING".
        type->SetUserDataType(1);
    }
    SetCharacterMetadata(*type, *column, static_cast<uint64_t>(in_length));
    return FinishColumn(std::move(type), column, !in_isVarchar);
}

} // namespace

DruneHiveResultSetUtilities::ColumnPtr
DruneHiveResultSetUtilities::CreateSelectColumn(const std::string& in_catalog, const std::string& in_schema,
                                                const std::string& in_table, const std::string& in_columnName,
                                                const std::string& in_typeName, Support::ILogger& in_log,
                                                const DruneSettings& in_settings)
{
    return CreateSelectColumn(DruneColumnNames(in_catalog, in_schema, in_table), tavro_wstring(in_columnName),
                              in_typeName, in_log, in_settings);
}

DruneHiveResultSetUtilities::ColumnPtr
DruneHiveResultSetUtilities::CreateSelectColumn(const DruneColumnNames& in_names, const tavro_wstring& in_columnName,
                                                const std::string& in_typeName, Support::ILogger& in_log,
                                                const DruneSettings& in_settings)
{
    ClientLog::Entrance(in_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "CreateSelectColumn");
    const std::string prefix = TypePrefix(in_typeName);
    if (Support::AsciiEqualNoCase(prefix, VARCHAR_TYPE_NAME_PREFIX))
    {
        int32_t length = in_settings.m_defaultStringColumnLength;
        ExtractCharVarcharColMaxLen(in_typeName, length);
        return CreateResultSetVarcharColumn(in_names, in_columnName, in_settings, length);
    }
    if (Support::AsciiEqualNoCase(prefix, CHAR_TYPE_NAME_PREFIX))
    {
        int32_t length = DEFAULT_CHAR_LENGTH;
        ExtractCharVarcharColMaxLen(in_typeName, length);
        return CreateResultSetCharColumn(in_names, in_columnName, in_settings, length);
    }
    if (4 <= in_settings.m_hiveVersionClass && Support::AsciiEqualNoCase(prefix, DECIMAL_TYPE_NAME_PREFIX))
    {
        int16_t precision = MAX_DECIMAL_PRECISION;
        int16_t scale = in_settings.m_decimalColumnScale;
        ExtractDecimalPrecisionScale(in_typeName, precision, scale);
        return CreateResultSetDecimalColumn(in_names, in_columnName, in_settings, precision, scale);
    }
    const int16_t intervalType = IntervalSqlTypeOf(in_typeName);
    if (0 != intervalType)
    {
        return CreateResultSetIntervalColumn(in_names, in_columnName, intervalType, in_settings);
    }
    const auto entry = HIVE_TYPE_TO_SQL_TYPE_MAP.find(prefix);
    int16_t sqlType = HIVE_TYPE_TO_SQL_TYPE_MAP.end() == entry ? int16_t(SQL_VARCHAR) : entry->second;
    RectifySqlTypeBaseOnOdbcVer(sqlType, in_settings);
    RectifySqlCharacterTypes(sqlType, in_settings);
    return CreateResultSetBasicColumn(in_names, in_columnName, sqlType, in_settings);
}

DruneHiveResultSetUtilities::ColumnPtr
DruneHiveResultSetUtilities::CreateResultSetBasicColumn(const std::string& in_catalog, const std::string& in_schema,
                                                        const std::string& in_table, const std::string& in_columnName,
                                                        int16_t in_sqlType, const DruneSettings& in_settings)
{
    return CreateResultSetBasicColumn(DruneColumnNames(in_catalog, in_schema, in_table), tavro_wstring(in_columnName),
                                      in_sqlType, in_settings);
}

DruneHiveResultSetUtilities::ColumnPtr
DruneHiveResultSetUtilities::CreateResultSetBasicColumn(const DruneColumnNames& in_names,
                                                        const tavro_wstring& in_columnName, int16_t in_sqlType,
                                                        const DruneSettings& in_settings)
{
    AutoPtr<SqlTypeMetadata> type = NewTypeMetadata(in_sqlType);
    DSI::DSIColumnMetadata* column = CreateResultSetColumnBasicInfo(in_names, in_columnName, in_settings);
    if (type->IsAnyCharacterType())
    {
        type->SetUserDataType(0);
        SetCharacterMetadata(*type, *column, static_cast<uint64_t>(in_settings.m_defaultStringColumnLength));
    }
    else if (type->IsBinaryType())
    {
        const uint64_t length = static_cast<uint64_t>(in_settings.m_binaryColumnLength);
        type->SetLengthOrIntervalPrecision(length);
        type->SetOctetLength(length);
        column->m_charOrBinaryLength = static_cast<uint32_t>(length);
    }
    else if (type->IsExactNumericType())
    {
        type->SetPrecision(MAX_DECIMAL_PRECISION);
        type->SetScale(in_settings.m_decimalColumnScale);
    }
    return FinishColumn(std::move(type), column, true);
}

DruneHiveResultSetUtilities::ColumnPtr
DruneHiveResultSetUtilities::CreateResultSetCharColumn(const std::string& in_catalog, const std::string& in_schema,
                                                       const std::string& in_table, const std::string& in_columnName,
                                                       const DruneSettings& in_settings, int32_t in_length)
{
    return CreateResultSetCharColumn(DruneColumnNames(in_catalog, in_schema, in_table), tavro_wstring(in_columnName),
                                     in_settings, in_length);
}

DruneHiveResultSetUtilities::ColumnPtr
DruneHiveResultSetUtilities::CreateResultSetCharColumn(const DruneColumnNames& in_names,
                                                       const tavro_wstring& in_columnName,
                                                       const DruneSettings& in_settings, int32_t in_length)
{
    return CreateCharacterColumn(in_names, in_columnName, in_settings, in_length, false);
}

DruneHiveResultSetUtilities::ColumnPtr
DruneHiveResultSetUtilities::CreateResultSetVarcharColumn(const std::string& in_catalog, const std::string& in_schema,
                                                          const std::string& in_table, const std::string& in_columnName,
                                                          const DruneSettings& in_settings, int32_t in_length)
{
    return CreateResultSetVarcharColumn(DruneColumnNames(in_catalog, in_schema, in_table), tavro_wstring(in_columnName),
                                        in_settings, in_length);
}

DruneHiveResultSetUtilities::ColumnPtr
DruneHiveResultSetUtilities::CreateResultSetVarcharColumn(const DruneColumnNames& in_names,
                                                          const tavro_wstring& in_columnName,
                                                          const DruneSettings& in_settings, int32_t in_length)
{
    return CreateCharacterColumn(in_names, in_columnName, in_settings, in_length, true);
}

DruneHiveResultSetUtilities::ColumnPtr DruneHiveResultSetUtilities::CreateResultSetDecimalColumn(
    const std::string& in_catalog, const std::string& in_schema, const std::string& in_table,
    const std::string& in_columnName, const DruneSettings& in_settings, int16_t in_precision, int16_t in_scale)
{
    return CreateResultSetDecimalColumn(DruneColumnNames(in_catalog, in_schema, in_table), tavro_wstring(in_columnName),
                                        in_settings, in_precision, in_scale);
}

DruneHiveResultSetUtilities::ColumnPtr DruneHiveResultSetUtilities::CreateResultSetDecimalColumn(
    const DruneColumnNames& in_names, const tavro_wstring& in_columnName, const DruneSettings& in_settings,
    int16_t in_precision, int16_t in_scale)
{
    AutoPtr<SqlTypeMetadata> type = NewTypeMetadata(SQL_DECIMAL);
    DSI::DSIColumnMetadata* column = CreateResultSetColumnBasicInfo(in_names, in_columnName, in_settings);
    AutoPtr<DSI::DSIColumnMetadata> columnOwner(column);
    type->SetPrecision(in_precision);
    type->SetScale(in_scale);
    type->SetLengthOrIntervalPrecision(static_cast<uint64_t>(in_precision));
    type->SetOctetLength(static_cast<uint64_t>(in_precision));
    return FinishColumn(std::move(type), columnOwner.Detach(), true);
}

DruneHiveResultSetUtilities::ColumnPtr DruneHiveResultSetUtilities::CreateResultSetIntervalColumn(
    const std::string& in_catalog, const std::string& in_schema, const std::string& in_table,
    const std::string& in_columnName, int16_t in_sqlType, const DruneSettings& in_settings)
{
    return CreateResultSetIntervalColumn(DruneColumnNames(in_catalog, in_schema, in_table),
                                         tavro_wstring(in_columnName), in_sqlType, in_settings);
}

DruneHiveResultSetUtilities::ColumnPtr
DruneHiveResultSetUtilities::CreateResultSetIntervalColumn(const DruneColumnNames& in_names,
                                                           const tavro_wstring& in_columnName, int16_t in_sqlType,
                                                           const DruneSettings& in_settings)
{
    AutoPtr<SqlTypeMetadata> type = NewTypeMetadata(in_sqlType);
    SetIntervalMetadataExt(*type);
    return FinishColumn(std::move(type), CreateResultSetColumnBasicInfo(in_names, in_columnName, in_settings), true);
}

Support::AutoPtr<DSI::DSIResultSetColumns>
DruneHiveResultSetUtilities::CreateResultSetColumns(DSI::IColumns* in_columns, const DruneSettings& in_settings,
                                                    Support::ILogger& in_log, bool in_uniqueColumnNames,
                                                    const SQLEngine::AEQuery* in_query)
{
    ClientLog::Entrance(in_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "CreateResultSetColumns");
    AutoPtr<DSI::DSIResultSetColumns> result(new DSI::DSIResultSetColumns(true));
    const uint16_t count = nullptr == in_columns ? 0 : in_columns->GetColumnCount();
    const SQLEngine::AEValueList* projection =
        in_uniqueColumnNames && nullptr != in_query ? FindProjectionList(*in_query, count, in_log) : nullptr;
    for (uint16_t i = 0; i < count; ++i)
    {
        DSI::IColumn* source = in_columns->GetColumn(i);
        AutoPtr<SqlTypeMetadata> type = source->GetMetadata()->Clone();
        if (type->IsIntervalType())
        {
            const Support::TDWType tdwType = type->GetTDWType();
            if (IsDayTimeInterval(tdwType))
            {
                type = NewTypeMetadata(SQL_INTERVAL_DAY_TO_SECOND);
            }
            else if (Support::TDW_SQL_INTERVAL_MONTH == tdwType || Support::TDW_SQL_INTERVAL_YEAR == tdwType)
            {
                type = NewTypeMetadata(SQL_INTERVAL_YEAR_TO_MONTH);
            }
            SetIntervalMetadataExt(*type);
        }
        else if (type->IsAnyCharacterType())
        {
            type->SetEncoding(Support::ENC_UTF_8);
        }
        DSI::DSIColumnMetadata* column = new DSI::DSIColumnMetadata();
        AutoPtr<DSI::DSIColumnMetadata> columnOwner(column);
        source->GetLabel(column->m_label);
        source->GetName(column->m_name);
        source->GetTableName(column->m_tableName);
        source->GetSchemaName(column->m_schemaName);
        source->GetCatalogName(column->m_catalogName);
        column->m_nullable = source->IsNullable();
        column->m_searchable = source->GetSearchable();
        column->m_collatingCoercibility = source->GetCollatingCoercibility();
        column->m_autoUnique = source->IsAutoUnique();
        column->m_caseSensitive = source->IsCaseSensitive();
        column->m_unnamed = source->IsUnnamed();
        column->m_sortable = source->IsSortable();
        if (type->IsBinaryType() || type->IsAnyCharacterType())
        {
            column->m_charOrBinaryLength = source->GetColumnSize();
        }
        column->m_updatable = in_settings.m_updatableColumns ? DSI::DSI_WRITE : DSI::DSI_READ_ONLY;
        if (nullptr != projection)
        {
            QualifyColumnName(*projection, i, column->m_name);
        }
        result->AddColumn(FinishColumn(std::move(type), columnOwner.Detach(), true).Detach());
    }
    return result;
}

void DruneHiveResultSetUtilities::RectifyTypeName(SqlTypeMetadata& io_metadata)
{
    // The names, converted once.
    static const tavro_wstring STRING("STRING"), VARCHAR("VARCHAR"), CHAR("CHAR"), BOOLEAN("BOOLEAN"),
        TINYINT("TINYINT"), BIGINT("BIGINT"), BINARY("BINARY"), DECIMAL("DECIMAL"), INT("INT"), SMALLINT("SMALLINT"),
        FLOAT("FLOAT"), DOUBLE("DOUBLE"), DATE("DATE"), TIMESTAMP("TIMESTAMP"), YEAR_MONTH("INTERVAL_YEAR_MONTH_TYPE"),
        DAY_TIME("INTERVAL_DAY_TIME_TYPE");
    const tavro_wstring* name = &STRING;
    switch (io_metadata.GetSqlType())
    {
    case SQL_VARCHAR:
    case SQL_WVARCHAR:
        name = 1 == io_metadata.GetUserDataType() ? &VARCHAR : &STRING;
        break;
    case SQL_CHAR:
    case SQL_WCHAR:
        name = &CHAR;
        break;
    case SQL_BIT:
        name = &BOOLEAN;
        break;
    case SQL_TINYINT:
        name = &TINYINT;
        break;
    case SQL_BIGINT:
        name = &BIGINT;
        break;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        name = &BINARY;
        break;
    // The engine's NUMERIC and ODBC's FLOAT are the server's DECIMAL and
    // DOUBLE.
    case SQL_NUMERIC:
    case SQL_DECIMAL:
        name = &DECIMAL;
        break;
    case SQL_INTEGER:
        name = &INT;
        break;
    case SQL_SMALLINT:
        name = &SMALLINT;
        break;
    case SQL_REAL:
        name = &FLOAT;
        break;
    case SQL_FLOAT:
    case SQL_DOUBLE:
        name = &DOUBLE;
        break;
    case SQL_DATE:
    case SQL_TYPE_DATE:
        name = &DATE;
        break;
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIMESTAMP:
        name = &TIMESTAMP;
        break;
    case SQL_INTERVAL_YEAR:
    case SQL_INTERVAL_MONTH:
    case SQL_INTERVAL_YEAR_TO_MONTH:
        name = &YEAR_MONTH;
        break;
    case SQL_INTERVAL_DAY:
    case SQL_INTERVAL_HOUR:
    case SQL_INTERVAL_MINUTE:
    case SQL_INTERVAL_SECOND:
    case SQL_INTERVAL_DAY_TO_HOUR:
    case SQL_INTERVAL_DAY_TO_MINUTE:
    case SQL_INTERVAL_DAY_TO_SECOND:
    case SQL_INTERVAL_HOUR_TO_MINUTE:
    case SQL_INTERVAL_HOUR_TO_SECOND:
    case SQL_INTERVAL_MINUTE_TO_SECOND:
        name = &DAY_TIME;
        break;
    default:
        break;
    }
    io_metadata.SetTypeName(*name);
    io_metadata.SetLocalTypeName(*name);
    // The server's STRING holds values of any length: its length is only
    // the one the column is described with.
    io_metadata.SetIsLengthUnbounded(name == &STRING && io_metadata.IsAnyCharacterType());
}

void DruneHiveResultSetUtilities::RectifySqlCharacterTypes(int16_t& io_sqlType, const DruneSettings& in_settings)
{
    if (in_settings.m_useUnicodeSqlCharacterTypes)
    {
        io_sqlType = SQL_VARCHAR == io_sqlType ? int16_t(SQL_WVARCHAR)
                                               : (SQL_CHAR == io_sqlType ? int16_t(SQL_WCHAR) : io_sqlType);
    }
    else
    {
        io_sqlType = SQL_WVARCHAR == io_sqlType ? int16_t(SQL_VARCHAR)
                                                : (SQL_WCHAR == io_sqlType ? int16_t(SQL_CHAR) : io_sqlType);
    }
}

void DruneHiveResultSetUtilities::RectifySqlTypeBaseOnOdbcVer(int16_t& io_sqlType, const DruneSettings& in_settings)
{
    // The ODBC 2 and 3 codes of DATE, TIME and TIMESTAMP, pairwise.
    static const int16_t ODBC2_CODES[] = {SQL_DATE, SQL_TIME, SQL_TIMESTAMP};
    static const int16_t ODBC3_CODES[] = {SQL_TYPE_DATE, SQL_TYPE_TIME, SQL_TYPE_TIMESTAMP};
    const bool isOdbc3 = 3 <= in_settings.m_odbcVersion;
    for (size_t i = 0; i < 3; ++i)
    {
        if (io_sqlType == (isOdbc3 ? ODBC2_CODES[i] : ODBC3_CODES[i]))
        {
            io_sqlType = isOdbc3 ? ODBC3_CODES[i] : ODBC2_CODES[i];
            return;
        }
    }
}

void DruneHiveResultSetUtilities::RectifyLimitZeroResultSetColumnName(std::string& io_name)
{
    if (!BeginsWith(LIMIT_ZERO_DOT_UCASE, LIMIT_ZERO_DOT_LCASE, io_name))
    {
        return;
    }
    const size_t start = io_name.find_first_not_of("\t\n\v\f\r ");
    io_name = io_name.substr(start + sizeof(LIMIT_ZERO_DOT_UCASE) - 1);
}

bool DruneHiveResultSetUtilities::HasRowCountResult(const std::string& in_query, const DruneSettings& in_settings)
{
    if (in_query.empty())
    {
        return true;
    }
    for (const auto& keyword : RESULT_SET_KEYWORDS)
    {
        if (BeginsWith(keyword.first, keyword.second, in_query))
        {
            return false;
        }
    }
    if (BeginsWith(SET_UCASE, SET_LCASE, in_query))
    {
        if (std::string::npos == in_query.find('=') || in_settings.m_isSetEqualsCommandReturnsResults)
        {
            return false;
        }
    }
    for (const std::string& prefix : in_settings.m_nonRowcountQueryPrefixes)
    {
        std::string upper = prefix;
        std::string lower = prefix;
        Support::StrToUpper(upper);
        Support::StrToLower(lower);
        if (BeginsWith(upper, lower, in_query))
        {
            return false;
        }
    }
    return true;
}

bool DruneHiveResultSetUtilities::IsValidCharColLen(int64_t in_length)
{
    return 1 <= in_length && in_length <= 255;
}

bool DruneHiveResultSetUtilities::IsValidVarcharColLen(int64_t in_length)
{
    return 1 <= in_length && in_length <= 65535;
}

bool DruneHiveResultSetUtilities::IsValidDecimalType(int64_t in_precision, int64_t in_scale)
{
    return 1 <= in_precision && in_precision <= MAX_DECIMAL_PRECISION && 0 <= in_scale && in_scale <= in_precision;
}

} // namespace Drune
} // namespace Tavro
