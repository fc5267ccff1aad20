/*
 * Decides which SQL types the type list of the connection shows and under which names and sizes.
 * For a type the base class asks about, PrepareType looks up its row in SERVER_TYPES, checks it
 * against the Hive level and the Unicode setting, and fills in the record. It returns 0 for a type
 * that is left out and 1 for a finished row. The character-string type can give two rows, VARCHAR
 * and then STRING; m_isVarcharRowPending remembers between calls which one is due.
 */
#include "driver/DataEngine/DruneTypeInfoMetadataSource.h"

#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneSettings.h"

#include "Support/ILogger.h"
#include "Support/NumberCast.h"

#include <sqlext.h>

#include <algorithm>
#include <iterator>

namespace Tavro {
namespace Drune {

namespace {

const char CLASS_NAME[] = "FOTypeInfoMetadataSource";

// The Hive feature level from which the server lists VARCHAR beside STRING.
constexpr int32_t VARCHAR_LEVEL = 3;

enum class UnicodeChoice
{
    EITHER,
    ONLY_WITHOUT, // the type of the connection without "UseUnicodeSqlCharacterTypes"
    ONLY_WITH     // its wide counterpart, with it
};

enum class ColumnSize
{
    // The size already in the record is kept; each of the other choices overwrites it.
    BASE_DEFAULT,
    BINARY_COLUMN_LENGTH,
    DEFAULT_STRING_COLUMN_LENGTH,
    // The server's TIMESTAMP holds microseconds: 26 characters with 6
    // fraction digits, as SQLColumns and SQLDescribeCol describe it.
    MICROSECOND_TIMESTAMP
};

// Made up of 19 characters for date and time to the second, one for the point and 6 for the
// fraction.
constexpr uint32_t MICROSECOND_TIMESTAMP_SIZE = 26;
constexpr int16_t MICROSECOND_DIGITS = 6;

// One SQL type the server has: from which Hive feature level, under which
// name and with which column size. A type without a row gives no row.
struct ServerType
{
    int16_t m_sqlType;
    int32_t m_minimumLevel;
    UnicodeChoice m_unicode;
    const wchar_t* m_name;
    ColumnSize m_size;
};

// A code may appear only once, since FindServerType stops at the first match. Narrow and wide
// codes come in pairs with the same name, and the Unicode setting lets just one of each pair
// through. The string rows start at level 0 because STRING is offered at each level; VARCHAR's own
// threshold is VARCHAR_LEVEL.
constexpr ServerType SERVER_TYPES[] = {
    {SQL_CHAR, 4, UnicodeChoice::ONLY_WITHOUT, L"CHAR", ColumnSize::BASE_DEFAULT},
    {SQL_WCHAR, 4, UnicodeChoice::ONLY_WITH, L"CHAR", ColumnSize::BASE_DEFAULT},
    {SQL_BIT, 0, UnicodeChoice::EITHER, L"BOOLEAN", ColumnSize::BASE_DEFAULT},
    {SQL_TINYINT, 0, UnicodeChoice::EITHER, L"TINYINT", ColumnSize::BASE_DEFAULT},
    {SQL_BIGINT, 0, UnicodeChoice::EITHER, L"BIGINT", ColumnSize::BASE_DEFAULT},
    {SQL_VARBINARY, 1, UnicodeChoice::EITHER, L"BINARY", ColumnSize::BINARY_COLUMN_LENGTH},
    {SQL_DECIMAL, 2, UnicodeChoice::EITHER, L"DECIMAL", ColumnSize::BASE_DEFAULT},
    {SQL_INTEGER, 0, UnicodeChoice::EITHER, L"INT", ColumnSize::BASE_DEFAULT},
    {SQL_SMALLINT, 0, UnicodeChoice::EITHER, L"SMALLINT", ColumnSize::BASE_DEFAULT},
    {SQL_REAL, 0, UnicodeChoice::EITHER, L"FLOAT", ColumnSize::BASE_DEFAULT},
    {SQL_DOUBLE, 0, UnicodeChoice::EITHER, L"DOUBLE", ColumnSize::BASE_DEFAULT},
    {SQL_DATE, 3, UnicodeChoice::EITHER, L"DATE", ColumnSize::BASE_DEFAULT},
    {SQL_TYPE_DATE, 3, UnicodeChoice::EITHER, L"DATE", ColumnSize::BASE_DEFAULT},
    {SQL_TIMESTAMP, 1, UnicodeChoice::EITHER, L"TIMESTAMP", ColumnSize::MICROSECOND_TIMESTAMP},
    {SQL_TYPE_TIMESTAMP, 1, UnicodeChoice::EITHER, L"TIMESTAMP", ColumnSize::MICROSECOND_TIMESTAMP},
    // The character-string type: VARCHAR and STRING rows (see PrepareType).
    {SQL_VARCHAR, 0, UnicodeChoice::ONLY_WITHOUT, L"STRING", ColumnSize::DEFAULT_STRING_COLUMN_LENGTH},
    {SQL_WVARCHAR, 0, UnicodeChoice::ONLY_WITH, L"STRING", ColumnSize::DEFAULT_STRING_COLUMN_LENGTH},
};

// Returns a pointer into the constant table, which the caller must not free, or null for a type
// that has no row.
const ServerType* FindServerType(int16_t in_sqlType)
{
    const auto found =
        std::find_if(std::begin(SERVER_TYPES), std::end(SERVER_TYPES),
                     [in_sqlType](const ServerType& in_type) { return in_type.m_sqlType == in_sqlType; });
    return std::end(SERVER_TYPES) == found ? nullptr : found;
}

bool IsOffered(const ServerType& in_type, int32_t in_level, bool in_isUnicode)
{
    // The minimum is inclusive: DECIMAL, with 2, is left out at level 1 and offered at level 2.
    if (in_level < in_type.m_minimumLevel)
    {
        return false;
    }
    switch (in_type.m_unicode)
    {
    case UnicodeChoice::ONLY_WITHOUT:
        return !in_isUnicode;
    case UnicodeChoice::ONLY_WITH:
        return in_isUnicode;
    case UnicodeChoice::EITHER:
        break;
    }
    return true;
}

void SetNames(SQLEngine::SqlTypeInfo& io_typeInfo, const wchar_t* in_name)
{
    io_typeInfo.m_typeName = Support::tavro_wstring(in_name);
    io_typeInfo.m_localTypeName = Support::tavro_wstring(in_name);
}

} // namespace

// The pending flag is set once per source, so VARCHAR is given at most once. At level 3 it starts
// true, at level 2 false.
DruneTypeInfoMetadataSource::DruneTypeInfoMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions,
                                                         Support::ILogger& in_log, DruneSettings& in_settings,
                                                         bool in_isODBC3)
    : DSIExtTypeInfoMetadataSource(in_restrictions, in_isODBC3),
      m_log(in_log),
      m_settings(in_settings),
      m_isVarcharRowPending(in_settings.m_hiveVersionClass >= VARCHAR_LEVEL)
{
    m_log.LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "FOTypeInfoMetadataSource");
}

int32_t DruneTypeInfoMetadataSource::PrepareType(SQLEngine::SqlTypeInfo& io_typeInfo)
{
    m_log.LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "PrepareType");
    const ServerType* type = FindServerType(io_typeInfo.m_dataType);
    // The null test must stay first, as IsOffered takes the row by reference.
    if ((nullptr == type) || !IsOffered(*type, m_settings.m_hiveVersionClass, m_settings.m_useUnicodeSqlCharacterTypes))
    {
        return 0;
    }
    switch (type->m_size)
    {
    case ColumnSize::BINARY_COLUMN_LENGTH:
        // The setting may be wider than the 32-bit field, so a checked cast is used instead of
        // silently cutting the value.
        io_typeInfo.m_columnSize =
            Support::tavro_number_cast_throw<uint32_t>(m_settings.m_binaryColumnLength, __func__, __FILE__, __LINE__);
        break;
    case ColumnSize::DEFAULT_STRING_COLUMN_LENGTH:
        io_typeInfo.m_columnSize = Support::tavro_number_cast_throw<uint32_t>(m_settings.m_defaultStringColumnLength,
                                                                              __func__, __FILE__, __LINE__);
        // The string rows keep the base's nullable column.
        if (m_isVarcharRowPending)
        {
            m_isVarcharRowPending = false;
            SetNames(io_typeInfo, L"VARCHAR");
            // This mark is what separates the two rows, as both carry the same SQL type;
            // SizeSuffix in DruneTable.cpp tests it before writing a length.
            io_typeInfo.m_userDataType = 1;
            return 2;
        }
        SetNames(io_typeInfo, type->m_name);
        // Set explicitly, so that a record still holding VARCHAR's 1 does not pass it on to
        // STRING.
        io_typeInfo.m_userDataType = 0;
        return 1;
    case ColumnSize::MICROSECOND_TIMESTAMP:
        io_typeInfo.m_columnSize = MICROSECOND_TIMESTAMP_SIZE;
        // Equal minimum and maximum, so the scale is fixed at 6 digits.
        io_typeInfo.m_minimumScale = MICROSECOND_DIGITS;
        io_typeInfo.m_maximumScale = MICROSECOND_DIGITS;
        break;
    case ColumnSize::BASE_DEFAULT:
        break;
    }
    // Common end for the types other than strings, which have returned above.
    SetNames(io_typeInfo, type->m_name);
    io_typeInfo.m_nullable = SQL_NULLABLE;
    return 1;
}

} // namespace Drune
} // namespace Tavro
