/*
 * Produces the rows of an ODBC type-info result, one SQL type at a time. The constructor fixes the
 * list of standard types, Move steps through it and then through the user types, and GetMetadata
 * writes single cells of the row Move last loaded. That row lives in m_current: InitializeSqlType
 * fills it from the type's metadata and the adjustment table, and PrepareType's answer decides
 * whether it is dropped, returned once or returned again. A successful Move therefore has to come
 * before GetMetadata.
 */
#include "SQLEngine/DSIExtTypeInfoMetadataSource.h"

#include "MetadataCells.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/NumberCast.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <sqlext.h>

#include <algorithm>
#include <iterator>

namespace Tavro {
namespace SQLEngine {

using DSI::DSIOutputMetadataColumnTag;
using Support::SqlData;
using Support::tavro_wstring;

namespace {

// How a standard type's row departs from the defaults its metadata gives. A
// null text keeps the reset (empty) value; column size 0 keeps the
// metadata's.
struct TypeAdjustment
{
    // The key FindAdjustment searches by. The ODBC 2 and ODBC 3 codes of dates and times are
    // separate keys with rows of their own.
    int16_t m_sqlType;
    uint32_t m_columnSize;
    // Prefix and suffix are independent: the binary types put 0x in front and leave the suffix
    // null, so GetMetadata reports NULL for the suffix alone.
    const wchar_t* m_prefix;
    const wchar_t* m_suffix;
    // Names the parameters in the order a column definition takes them: the 10 and 2 of
    // DECIMAL(10,2) answer to "precision,scale".
    const wchar_t* m_createParams;
    int32_t m_searchable;
    // Matters for character types only; GetMetadata writes 0 for the others whatever is set here.
    bool m_isCaseSensitive;
    // NUMERIC and DECIMAL: the maximum scale is the type's precision.
    bool m_isScaleUpToPrecision;
};

// ODBC's codes for use in a WHERE clause: with any comparison, with any but LIKE, or not at all.
// They are int32_t to match m_searchable and are narrowed to 16 bits when written.
constexpr int32_t SEARCHABLE_ANY = SQL_SEARCHABLE;
constexpr int32_t SEARCHABLE_NOT_LIKE = SQL_ALL_EXCEPT_LIKE;
constexpr int32_t SEARCHABLE_NONE = SQL_PRED_NONE;

// The result points into a static table, so it stays valid between calls and must not be freed.
// Null means the type has no row.
const TypeAdjustment* FindAdjustment(int16_t in_sqlType)
{
    // Needs a row for each code StandardTypes can return, in both date families, because
    // InitializeSqlType throws when the lookup finds none. The initialisers are positional:
    // swapping two texts or the two flags still compiles but changes what is reported.
    static const TypeAdjustment s_adjustments[] = {
        {SQL_CHAR, 255, L"'", L"'", L"LENGTH", SEARCHABLE_ANY, true, false},
        {SQL_VARCHAR, 510, L"'", L"'", L"max length", SEARCHABLE_ANY, true, false},
        {SQL_LONGVARCHAR, 65500, L"'", L"'", L"LENGTH", SEARCHABLE_ANY, true, false},
        {SQL_WCHAR, 255, L"'", L"'", L"LENGTH", SEARCHABLE_ANY, true, false},
        {SQL_WVARCHAR, 510, L"'", L"'", L"max length", SEARCHABLE_ANY, true, false},
        {SQL_WLONGVARCHAR, 65500, L"'", L"'", L"LENGTH", SEARCHABLE_ANY, true, false},
        {SQL_BINARY, 512, L"0x", nullptr, L"LENGTH", SEARCHABLE_NONE, false, false},
        {SQL_VARBINARY, 32767, L"0x", nullptr, L"max length", SEARCHABLE_NONE, false, false},
        {SQL_LONGVARBINARY, 2147483647, L"0x", nullptr, L"LENGTH", SEARCHABLE_NONE, false, false},
        {SQL_NUMERIC, 0, nullptr, nullptr, L"precision,scale", SEARCHABLE_NOT_LIKE, false, true},
        {SQL_DECIMAL, 0, nullptr, nullptr, L"precision,scale", SEARCHABLE_NOT_LIKE, false, true},
        {SQL_INTEGER, 0, nullptr, nullptr, nullptr, SEARCHABLE_NOT_LIKE, false, false},
        {SQL_SMALLINT, 0, nullptr, nullptr, nullptr, SEARCHABLE_NOT_LIKE, false, false},
        {SQL_FLOAT, 0, nullptr, nullptr, nullptr, SEARCHABLE_NOT_LIKE, false, false},
        {SQL_REAL, 0, nullptr, nullptr, nullptr, SEARCHABLE_NOT_LIKE, false, false},
        {SQL_DOUBLE, 0, nullptr, nullptr, nullptr, SEARCHABLE_NOT_LIKE, false, false},
        {SQL_BIT, 0, nullptr, nullptr, nullptr, SEARCHABLE_NOT_LIKE, false, false},
        {SQL_TINYINT, 0, nullptr, nullptr, nullptr, SEARCHABLE_NOT_LIKE, false, false},
        {SQL_BIGINT, 0, nullptr, nullptr, nullptr, SEARCHABLE_NOT_LIKE, false, false},
        {SQL_GUID, 0, nullptr, nullptr, nullptr, SEARCHABLE_NOT_LIKE, false, false},
        {SQL_INTERVAL_YEAR, 0, nullptr, nullptr, nullptr, SEARCHABLE_NOT_LIKE, false, false},
        {SQL_INTERVAL_MONTH, 0, nullptr, nullptr, nullptr, SEARCHABLE_NOT_LIKE, false, false},
        {SQL_INTERVAL_DAY, 0, nullptr, nullptr, nullptr, SEARCHABLE_NOT_LIKE, false, false},
        {SQL_INTERVAL_HOUR, 0, nullptr, nullptr, nullptr, SEARCHABLE_NOT_LIKE, false, false},
        {SQL_INTERVAL_MINUTE, 0, nullptr, nullptr, nullptr, SEARCHABLE_NOT_LIKE, false, false},
        {SQL_INTERVAL_SECOND, 0, nullptr, nullptr, nullptr, SEARCHABLE_NOT_LIKE, false, false},
        {SQL_INTERVAL_YEAR_TO_MONTH, 0, nullptr, nullptr, nullptr, SEARCHABLE_NOT_LIKE, false, false},
        {SQL_INTERVAL_DAY_TO_HOUR, 0, nullptr, nullptr, nullptr, SEARCHABLE_NOT_LIKE, false, false},
        {SQL_INTERVAL_DAY_TO_MINUTE, 0, nullptr, nullptr, nullptr, SEARCHABLE_NOT_LIKE, false, false},
        {SQL_INTERVAL_DAY_TO_SECOND, 0, nullptr, nullptr, nullptr, SEARCHABLE_NOT_LIKE, false, false},
        {SQL_INTERVAL_HOUR_TO_MINUTE, 0, nullptr, nullptr, nullptr, SEARCHABLE_NOT_LIKE, false, false},
        {SQL_INTERVAL_HOUR_TO_SECOND, 0, nullptr, nullptr, nullptr, SEARCHABLE_NOT_LIKE, false, false},
        {SQL_INTERVAL_MINUTE_TO_SECOND, 0, nullptr, nullptr, nullptr, SEARCHABLE_NOT_LIKE, false, false},
        {SQL_DATE, 0, L"'", L"'", nullptr, SEARCHABLE_ANY, false, false},
        {SQL_TIME, 0, L"'", L"'", nullptr, SEARCHABLE_ANY, false, false},
        {SQL_TYPE_DATE, 0, L"'", L"'", nullptr, SEARCHABLE_ANY, false, false},
        {SQL_TYPE_TIME, 0, L"'", L"'", nullptr, SEARCHABLE_ANY, false, false},
        {SQL_TIMESTAMP, 29, L"'", L"'", nullptr, SEARCHABLE_ANY, false, false},
        {SQL_TYPE_TIMESTAMP, 29, L"'", L"'", nullptr, SEARCHABLE_ANY, false, false},
    };
    // The first match wins, so a second row for the same type would have no effect.
    const auto found = std::find_if(std::begin(s_adjustments), std::end(s_adjustments),
                                    [in_sqlType](const TypeAdjustment& in_entry) { return in_entry.m_sqlType == in_sqlType; });
    return (std::end(s_adjustments) == found) ? nullptr : found;
}

// The types in the order their rows come out, since Move walks this list from front to back. Only
// the date, time and timestamp codes depend on the ODBC version; a type added here also needs a
// row in FindAdjustment's table.
std::vector<int16_t> StandardTypes(bool in_isODBC3)
{
    // The casts on the three version-dependent entries are required: a conditional chosen at run
    // time has type int, and a braced list of int16_t refuses that narrowing.
    return {SQL_CHAR,
            SQL_BIGINT,
            SQL_BINARY,
            SQL_BIT,
            SQL_DECIMAL,
            SQL_DOUBLE,
            SQL_FLOAT,
            SQL_GUID,
            SQL_INTEGER,
            SQL_INTERVAL_DAY,
            SQL_INTERVAL_DAY_TO_HOUR,
            SQL_INTERVAL_DAY_TO_MINUTE,
            SQL_INTERVAL_DAY_TO_SECOND,
            SQL_INTERVAL_HOUR,
            SQL_INTERVAL_HOUR_TO_MINUTE,
            SQL_INTERVAL_HOUR_TO_SECOND,
            SQL_INTERVAL_MINUTE,
            SQL_INTERVAL_MINUTE_TO_SECOND,
            SQL_INTERVAL_MONTH,
            SQL_INTERVAL_SECOND,
            SQL_INTERVAL_YEAR,
            SQL_INTERVAL_YEAR_TO_MONTH,
            SQL_LONGVARCHAR,
            SQL_LONGVARBINARY,
            SQL_NUMERIC,
            SQL_REAL,
            SQL_SMALLINT,
            SQL_TINYINT,
            static_cast<int16_t>(in_isODBC3 ? SQL_TYPE_DATE : SQL_DATE),
            static_cast<int16_t>(in_isODBC3 ? SQL_TYPE_TIME : SQL_TIME),
            static_cast<int16_t>(in_isODBC3 ? SQL_TYPE_TIMESTAMP : SQL_TIMESTAMP),
            SQL_VARBINARY,
            SQL_VARCHAR,
            SQL_WCHAR,
            SQL_WLONGVARCHAR,
            SQL_WVARCHAR};
}

const Support::SqlDataTypeUtilities& TypeUtilities()
{
    return *Support::SingletonWrapperT<Support::SqlDataTypeUtilities>::GetInstance();
}

// Decides whether the two scale columns hold a number or NULL. Time and timestamp are tested under
// both their ODBC 2 and ODBC 3 codes, so the answer does not change with the version the list was
// built for.
bool HasScale(int16_t in_sqlType)
{
    const Support::SqlDataTypeUtilities& types = TypeUtilities();
    return types.IsExactNumericType(in_sqlType) || types.IsIntegerType(in_sqlType) || (SQL_BIT == in_sqlType) ||
           (SQL_TIME == in_sqlType) || (SQL_TIMESTAMP == in_sqlType) || (SQL_TYPE_TIME == in_sqlType) ||
           (SQL_TYPE_TIMESTAMP == in_sqlType);
}

// The result is WriteNumber's "no more data" answer, not the flag, so callers can return it
// directly as the cell's result.
bool WriteFlag(SqlData* io_data, bool in_flag)
{
    return Impl::WriteNumber<int16_t>(io_data, in_flag ? 1 : 0);
}

} // namespace

// Loads no row yet: m_current gets its first type when Move is first called. The restrictions are
// only handed to the base class here.
DSIExtTypeInfoMetadataSource::DSIExtTypeInfoMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions,
                                                           bool in_isODBC3)
    : DSIMetadataSource(in_restrictions),
      m_standardTypes(StandardTypes(in_isODBC3)),
      m_standardPosition(0),
      m_userPosition(0),
      m_isStarted(false),
      m_hasMoreRows(false)
{
}

DSIExtTypeInfoMetadataSource::~DSIExtTypeInfoMetadataSource() = default;

// Puts both positions past the end, so a later Move finds neither a standard nor a user type and
// returns false.
void DSIExtTypeInfoMetadataSource::CloseCursor()
{
    // Marking the source as started matters when the cursor is closed before the first Move;
    // otherwise that Move would reset the positions to 0 and hand out rows again.
    m_isStarted = true;
    m_hasMoreRows = false;
    m_standardPosition = m_standardTypes.size();
    m_userPosition = m_userDataTypes.size();
}

// Builds a row in two layers: first what the type's metadata says, then the table's adjustments on
// top. The order matters, because the adjustments overwrite values set from the metadata.
void DSIExtTypeInfoMetadataSource::InitializeSqlType(int16_t in_sqlType, SqlTypeInfo& io_typeInfo)
{
    const TypeAdjustment* adjustment = FindAdjustment(in_sqlType);
    // Checked before the reset below, so an unknown type raises the error with io_typeInfo still
    // unchanged.
    if (!adjustment)
    {
        SETHROW_INVALID_ARG();
    }
    // Clears what the previous type left behind. Without it, a type with null texts in the table,
    // such as SQL_BIGINT after SQL_CHAR, would inherit the quotes and "LENGTH".
    io_typeInfo = SqlTypeInfo();
    io_typeInfo.m_dataType = in_sqlType;

    // The AutoPtr keeps the metadata alive until the function returns; the scale step at the end
    // still reads the precision from it.
    Support::AutoPtr<Support::SqlTypeMetadata> metadata =
        Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
            in_sqlType, false, Support::TDW_BUFFER_OWNED);
    io_typeInfo.m_isFixedPrecScale = metadata->IsFixedPrecScale();
    io_typeInfo.m_isUnsigned = metadata->IsUnsigned();
    io_typeInfo.m_localTypeName = metadata->GetLocalTypeName();
    io_typeInfo.m_typeName = metadata->GetTypeName();
    io_typeInfo.m_userDataType = metadata->GetUserDataType();
    io_typeInfo.m_radix = metadata->GetNumPrecRadix();
    // Approximate numerics report their precision as the column size. The other types have it
    // computed from their length or, for intervals, from the interval precision. The casts are the
    // throwing kind, so a value that does not fit raises an error rather than being cut.
    io_typeInfo.m_columnSize =
        metadata->IsApproximateNumericType()
            ? Support::tavro_number_cast_throw<uint32_t>(metadata->GetPrecision(), __func__, __FILE__, __LINE__)
            : metadata->GetColumnSize(Support::tavro_number_cast_throw<uint32_t>(
                  metadata->GetLengthOrIntervalPrecision(), __func__, __FILE__, __LINE__));
    // The same getter serves lengths and interval precisions, so its value is stored as a
    // precision only for interval types; others keep the reset value.
    if (metadata->IsIntervalType())
    {
        io_typeInfo.m_intervalPrecision = Support::tavro_number_cast_throw<int16_t>(
            metadata->GetLengthOrIntervalPrecision(), __func__, __FILE__, __LINE__);
    }

    // SQL_VARCHAR, for example, ends up with 510 whatever its metadata gave, while SQL_INTEGER has
    // 0 in the table and keeps the size computed above.
    if (0 != adjustment->m_columnSize)
    {
        io_typeInfo.m_columnSize = adjustment->m_columnSize;
    }
    const auto textOrKept = [](const wchar_t* in_text, tavro_wstring& io_value) {
        if (in_text)
        {
            io_value = tavro_wstring(in_text);
        }
    };
    textOrKept(adjustment->m_prefix, io_typeInfo.m_literalPrefix);
    textOrKept(adjustment->m_suffix, io_typeInfo.m_literalSuffix);
    textOrKept(adjustment->m_createParams, io_typeInfo.m_createParams);
    io_typeInfo.m_searchable = adjustment->m_searchable;
    io_typeInfo.m_isCaseSensitive = adjustment->m_isCaseSensitive;
    // With a precision of 38, for example, the row reports scales 0 to 38. Types without this flag
    // keep the scales from the reset.
    if (adjustment->m_isScaleUpToPrecision)
    {
        io_typeInfo.m_minimumScale = 0;
        io_typeInfo.m_maximumScale = metadata->GetPrecision();
    }
}

// Has no user types to describe, so it throws. Move gets here only when m_userDataTypes has
// entries.
void DSIExtTypeInfoMetadataSource::InitializeUserDataType(uint16_t, SqlTypeInfo&)
{
    SETHROW_INVALID_OPR(__func__);
}

// Returns true with a row in m_current, or false once both lists are used up. Standard types come
// first, and user types follow only when none of them is left. The second parameter is ignored.
bool DSIExtTypeInfoMetadataSource::Move(DSI::DSIDirection in_direction, int64_t)
{
    Impl::RequireMoveNext(in_direction);
    // The first call starts both lists from the front; later calls carry on from the stored
    // positions.
    if (!m_isStarted)
    {
        m_isStarted = true;
        m_standardPosition = 0;
        m_userPosition = 0;
    }
    if (MoveToNextStandardType())
    {
        return true;
    }
    if (m_userPosition < m_userDataTypes.size())
    {
        // The position advances only after the row is filled, so if this throws, the next Move
        // tries the same user type again.
        InitializeUserDataType(m_userDataTypes[m_userPosition], m_current);
        ++m_userPosition;
        return true;
    }
    return false;
}

// Lets one type give no row, one row or several, depending on PrepareType's answer. If it answers
// 2 and then 1 for SQL_CHAR, the first Move returns a row and stays on the type, and the second
// returns another and steps on: two rows for one type.
bool DSIExtTypeInfoMetadataSource::MoveToNextStandardType()
{
    while (m_standardPosition < m_standardTypes.size())
    {
        // While a type still has rows to give, m_current is not rebuilt, so PrepareType sees the
        // row as it left it the time before.
        if (!m_hasMoreRows)
        {
            InitializeSqlType(m_standardTypes[m_standardPosition], m_current);
        }
        const int32_t answer = PrepareType(m_current);
        // Zero drops the type without a row, and the loop goes on to the next one, so a single
        // Move can pass over several types.
        if (0 == answer)
        {
            m_hasMoreRows = false;
            ++m_standardPosition;
            continue;
        }
        // One means this is the type's last row. Any answer other than 0 and 1 keeps the position,
        // and the next Move asks PrepareType again.
        if (1 == answer)
        {
            m_hasMoreRows = false;
            ++m_standardPosition;
        }
        else
        {
            m_hasMoreRows = true;
        }
        return true;
    }
    return false;
}

// Writes one cell of the current row and returns whether more of its data remains. Only text uses
// the offset and size limit; numbers are written whole and NULL cells carry no data, so both
// return false.
bool DSIExtTypeInfoMetadataSource::GetMetadata(DSIOutputMetadataColumnTag in_tag, SqlData* io_data, int64_t in_offset,
                                               int64_t in_maxSize)
{
    const Support::SqlDataTypeUtilities& types = TypeUtilities();
    const int16_t type = m_current.m_dataType;
    // An empty text becomes a NULL cell, so a type without a prefix or parameters reports NULL.
    // This is stricter than Impl::WriteText, which does so only for a null string.
    const auto text = [&](const tavro_wstring& in_text) {
        return in_text.IsEmpty() ? Impl::WriteNull(io_data)
                                 : DSI::DSITypeUtilities::OutputWVarCharStringData(in_text, io_data, in_offset,
                                                                                    in_maxSize);
    };
    switch (in_tag)
    {
    case DSI::DSI_DATA_TYPE_COLUMN_TAG:
        return Impl::WriteNumber<int16_t>(io_data, type);
    case DSI::DSI_USER_DATA_TYPE_COLUMN_TAG:
        return Impl::WriteNumber<int16_t>(io_data, static_cast<int16_t>(m_current.m_userDataType));
    case DSI::DSI_NULLABLE_COLUMN_TAG:
        return Impl::WriteNumber<int16_t>(io_data, static_cast<int16_t>(m_current.m_nullable));
    case DSI::DSI_SEARCHABLE_COLUMN_TAG:
        return Impl::WriteNumber<int16_t>(io_data, static_cast<int16_t>(m_current.m_searchable));
    case DSI::DSI_COLUMN_SIZE_COLUMN_TAG:
        return Impl::WriteNumber<int32_t>(io_data, static_cast<int32_t>(m_current.m_columnSize));
    case DSI::DSI_TYPE_NAME_COLUMN_TAG:
        return text(m_current.m_typeName);
    case DSI::DSI_LOCAL_TYPE_NAME_COLUMN_TAG:
        return text(m_current.m_localTypeName);
    case DSI::DSI_LITERAL_PREFIX_COLUMN_TAG:
        return text(m_current.m_literalPrefix);
    case DSI::DSI_LITERAL_SUFFIX_COLUMN_TAG:
        return text(m_current.m_literalSuffix);
    case DSI::DSI_CREATE_PARAMS_COLUMN_TAG:
        return text(m_current.m_createParams);
    case DSI::DSI_NUM_PREC_RADIX_COLUMN_TAG:
        // Radix 0 stands for a type without one and is reported as NULL.
        return (0 == m_current.m_radix) ? Impl::WriteNull(io_data) : Impl::WriteNumber<int32_t>(io_data, m_current.m_radix);
    case DSI::DSI_SQL_DATA_TYPE_COLUMN_TAG:
        // Derived from the concise type at the time of the call. In ODBC, dates and intervals
        // share a verbose code per family, and the subcode in the next column tells the members
        // apart.
        return Impl::WriteNumber<int16_t>(io_data, types.GetVerboseTypeFromConciseType(type));
    case DSI::DSI_SQL_DATETIME_SUB_COLUMN_TAG:
    {
        const int16_t subcode = types.GetIntervalCodeFromConciseType(type);
        return (0 == subcode) ? Impl::WriteNull(io_data) : Impl::WriteNumber<int16_t>(io_data, subcode);
    }
    case DSI::DSI_CASE_SENSITIVE_COLUMN_TAG:
        return WriteFlag(io_data, types.IsAnyCharacterType(type) && m_current.m_isCaseSensitive);
    case DSI::DSI_UNSIGNED_ATTRIBUTE_COLUMN_TAG:
        return (types.IsApproximateNumericType(type) || types.IsExactNumericType(type) || types.IsIntegerType(type))
                   ? WriteFlag(io_data, m_current.m_isUnsigned)
                   : Impl::WriteNull(io_data);
    case DSI::DSI_FIXED_PREC_SCALE_COLUMN_TAG:
        return WriteFlag(io_data, m_current.m_isFixedPrecScale);
    case DSI::DSI_AUTO_UNIQUE_VALUE_COLUMN_TAG:
        // -1 marks the attribute as unknown. It becomes NULL, as it does for types that are not
        // numeric.
        return (types.IsNumericType(type) && (-1 != m_current.m_autoUnique))
                   ? Impl::WriteNumber<int16_t>(io_data, m_current.m_autoUnique)
                   : Impl::WriteNull(io_data);
    case DSI::DSI_MINIMUM_SCALE_COLUMN_TAG:
        return HasScale(type) ? Impl::WriteNumber<int16_t>(io_data, m_current.m_minimumScale) : Impl::WriteNull(io_data);
    case DSI::DSI_MAXIMUM_SCALE_COLUMN_TAG:
        return HasScale(type) ? Impl::WriteNumber<int16_t>(io_data, m_current.m_maximumScale) : Impl::WriteNull(io_data);
    case DSI::DSI_INTERVAL_PRECISION_COLUMN_TAG:
        return types.IsIntervalType(type) ? Impl::WriteNumber<int16_t>(io_data, m_current.m_intervalPrecision)
                                          : Impl::WriteNull(io_data);
    case DSI::DSI_BEST_MATCH_COLUMN_TAG:
        // Written as a single byte, unlike the other flags, which go through WriteFlag as 16-bit
        // numbers.
        return Impl::WriteNumber<uint8_t>(io_data, m_current.m_isBestMatch ? 1 : 0);
    // These columns are known but have no value for a type, so they answer NULL instead of raising
    // the error below.
    case DSI::DSI_IS_LONG_COLUMN_TAG:
    case DSI::DSI_IS_FIXEDLENGTH_COLUMN_TAG:
    case DSI::DSI_GUID_COLUMN_TAG:
    case DSI::DSI_TYPELIB_COLUMN_TAG:
    case DSI::DSI_VERSION_COLUMN_TAG:
        return Impl::WriteNull(io_data);
    default:
        // Does not return, which is why no return statement follows it.
        Impl::ThrowUnansweredColumn(in_tag);
    }
}

} // namespace SQLEngine
} // namespace Tavro
