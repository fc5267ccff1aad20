/*
 * Creates C type metadata and fills it with the defaults of its type code, or restores those
 * defaults on an existing object. Both ways meet in ApplyDefaults, which clears the type flags,
 * offers the object to the custom hook and otherwise copies a row of a constant table. The row is
 * found through an index computed at compile time. Codes in the custom range go to a separate
 * creation method if the utilities support them.
 */
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"

#include "Support/Exceptions/InternalErrors.h"
#include "Support/SingletonWrapperT.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"
#include "Support/tavro_wstring.h"

#include <array>

namespace Tavro {
namespace Support {

namespace {

using TM = TypeMetadata;

constexpr int16_t SQL_C_CHAR_CODE = 1;
// ODBC sets aside the codes from here (0x4000) upward for driver-specific C types.
constexpr int16_t SQL_DRIVER_C_TYPE_BASE = 16384;

// One row of defaults, copied field by field into the metadata by SetupStandardTypeDefaults.
struct CTypeDefaults
{
    int16_t m_cType;
    TDWType m_tdwType;
    bool m_isFixedLength;
    // In bytes; 0 for the types whose size is not fixed.
    uint16_t m_fixedOctetLength;
    int16_t m_precision;
    int16_t m_scale;
    // Holds a length for character, binary and numeric types, but the leading precision for
    // intervals, as the metadata keeps both in one field.
    uint16_t m_length;
    int32_t m_radix;
    uint16_t m_flags;
};

constexpr uint16_t INTEGER = TM::TYPE_FLAG_INTEGER;
constexpr uint16_t APPROXIMATE = TM::TYPE_FLAG_APPROXIMATE_NUMERIC;
constexpr uint16_t DATETIME = TM::TYPE_FLAG_DATETIME;
// Time types are date-time types as well, so they carry both flags.
constexpr uint16_t TIME = TM::TYPE_FLAG_DATETIME | TM::TYPE_FLAG_TIME;
constexpr uint16_t INTERVAL = TM::TYPE_FLAG_INTERVAL;

// Interval buffers are the 28-byte SQL_INTERVAL_STRUCT; those with seconds
// carry a fraction of 6 digits by default.
// clang-format off
#define INTERVAL_ROW(code, tdw) {code, tdw, true, 28, 0, 0, 2, 0, INTERVAL}
#define SECONDS_ROW(code, tdw) {code, tdw, true, 28, 6, 6, 2, 0, INTERVAL}

// Columns: C code, TDWType, fixed, fixed octet length, precision, scale,
// length, radix, flags. The plain ODBC TINYINT, SHORT and LONG codes take
// the signed types.
constexpr CTypeDefaults C_TYPE_DEFAULTS[] = {
    {1, TDW_C_CHAR, false, 0, 1, 0, 1, 0, TM::TYPE_FLAG_CHARACTER},
    {-8, TDW_C_WCHAR, false, 0, 0, 0, 0, 0, TM::TYPE_FLAG_WIDE_CHARACTER},
    {-2, TDW_C_BINARY, false, 0, 1, 0, 1, 0, TM::TYPE_FLAG_BINARY},
    {2, TDW_C_NUMERIC, true, 19, 38, 0, 38, 10, TM::TYPE_FLAG_EXACT_NUMERIC},
    {-7, TDW_C_BIT, true, 1, 0, 0, 0, 0, 0},
    {-26, TDW_C_STINYINT, true, 1, 0, 0, 0, 0, INTEGER},
    {-6, TDW_C_STINYINT, true, 1, 0, 0, 0, 0, INTEGER},
    {-28, TDW_C_UTINYINT, true, 1, 0, 0, 0, 0, INTEGER},
    {-15, TDW_C_SSHORT, true, 2, 0, 0, 0, 0, INTEGER},
    {5, TDW_C_SSHORT, true, 2, 0, 0, 0, 0, INTEGER},
    {-17, TDW_C_USHORT, true, 2, 0, 0, 0, 0, INTEGER},
    {-16, TDW_C_SLONG, true, 4, 0, 0, 0, 0, INTEGER},
    {4, TDW_C_SLONG, true, 4, 0, 0, 0, 0, INTEGER},
    {-18, TDW_C_ULONG, true, 4, 0, 0, 0, 0, INTEGER},
    {-25, TDW_C_SBIGINT, true, 8, 0, 0, 0, 0, INTEGER},
    {-27, TDW_C_UBIGINT, true, 8, 0, 0, 0, 0, INTEGER},
    {7, TDW_C_FLOAT, true, 4, 24, 0, 24, 2, APPROXIMATE},
    {8, TDW_C_DOUBLE, true, 8, 53, 0, 53, 2, APPROXIMATE},
    {9, TDW_C_TYPE_DATE, true, 6, 0, 0, 0, 0, DATETIME},
    {91, TDW_C_TYPE_DATE, true, 6, 0, 0, 0, 0, DATETIME},
    {10, TDW_C_TYPE_TIME, true, 6, 0, 0, 0, 0, TIME},
    {92, TDW_C_TYPE_TIME, true, 6, 0, 0, 0, 0, TIME},
    {11, TDW_C_TYPE_TIMESTAMP, true, 16, 6, 6, 0, 0, TIME},
    {93, TDW_C_TYPE_TIMESTAMP, true, 16, 6, 6, 0, 0, TIME},
    INTERVAL_ROW(101, TDW_C_INTERVAL_YEAR),
    INTERVAL_ROW(102, TDW_C_INTERVAL_MONTH),
    INTERVAL_ROW(103, TDW_C_INTERVAL_DAY),
    INTERVAL_ROW(104, TDW_C_INTERVAL_HOUR),
    INTERVAL_ROW(105, TDW_C_INTERVAL_MINUTE),
    SECONDS_ROW(106, TDW_C_INTERVAL_SECOND),
    INTERVAL_ROW(107, TDW_C_INTERVAL_YEAR_TO_MONTH),
    INTERVAL_ROW(108, TDW_C_INTERVAL_DAY_TO_HOUR),
    INTERVAL_ROW(109, TDW_C_INTERVAL_DAY_TO_MINUTE),
    SECONDS_ROW(110, TDW_C_INTERVAL_DAY_TO_SECOND),
    INTERVAL_ROW(111, TDW_C_INTERVAL_HOUR_TO_MINUTE),
    SECONDS_ROW(112, TDW_C_INTERVAL_HOUR_TO_SECOND),
    SECONDS_ROW(113, TDW_C_INTERVAL_MINUTE_TO_SECOND),
    // The 16-byte SQLGUID structure: like every fixed-size C type it ignores
    // the application's buffer length, so that a column-wise rowset bound
    // with any length (0 included) gets one whole structure per row.
    {-11, TDW_C_GUID, true, 16, 16, 0, 16, 0, 0},
    {99, TDW_C_DEFAULT, false, 0, 0, 0, 0, 0, 0},
};

#undef INTERVAL_ROW
#undef SECONDS_ROW
// clang-format on

constexpr size_t C_TYPE_ROW_COUNT = sizeof(C_TYPE_DEFAULTS) / sizeof(C_TYPE_DEFAULTS[0]);
// 5 character, binary, numeric and bit codes, 11 integer codes, 2
// approximate, 6 date-time, 13 interval codes, GUID and DEFAULT.
static_assert(C_TYPE_ROW_COUNT == 5 + 11 + 2 + 6 + 13 + 2, "one row per standard C type code");

// Direct index by code from -28 to 113, so that a pooled buffer is retyped
// without a search: the entry is the row number plus one, 0 for no row.
constexpr int16_t C_CODE_MIN = -28;
constexpr int16_t C_CODE_MAX = 113;
// Both ends count: 113 + 28 + 1 = 142 entries.
constexpr size_t C_CODE_SPAN = C_CODE_MAX - C_CODE_MIN + 1;

// Row 0 holds code 1, so the entry at 1 + 28 = 29 becomes 1. Entries are bytes, which limits the
// table to 255 rows, and of two rows with the same code the later would win. A row with a code
// outside the span does not compile, since the index is a constant expression.
constexpr std::array<uint8_t, C_CODE_SPAN> MakeCodeIndex()
{
    std::array<uint8_t, C_CODE_SPAN> index{};
    for (size_t row = 0; row < C_TYPE_ROW_COUNT; ++row)
    {
        index[static_cast<size_t>(C_TYPE_DEFAULTS[row].m_cType - C_CODE_MIN)] = static_cast<uint8_t>(row + 1);
    }
    return index;
}

constexpr std::array<uint8_t, C_CODE_SPAN> C_CODE_INDEX = MakeCodeIndex();

// Code -8 reads entry 20, finds 2 and returns row 1. Code 0 lies within the span but has no row,
// so its entry is 0 and the result is null.
const CTypeDefaults* FindDefaults(int16_t in_cType)
{
    // Has to come before the subtraction, whose result is used unchecked as an array index.
    if (in_cType < C_CODE_MIN || in_cType > C_CODE_MAX)
    {
        return nullptr;
    }
    const uint8_t entry = C_CODE_INDEX[static_cast<size_t>(in_cType - C_CODE_MIN)];
    return (0 == entry) ? nullptr : &C_TYPE_DEFAULTS[entry - 1];
}

} // namespace

SqlCTypeMetadataFactory::SqlCTypeMetadataFactory()
    : m_cCharEncoding(tavro_wstring::s_appCharEncoding), m_utilities(nullptr)
{
}

SqlCTypeMetadataFactory::~SqlCTypeMetadataFactory() = default;

// The constructor leaves m_utilities null, which selects the shared instance.
const SqlCDataTypeUtilities& SqlCTypeMetadataFactory::GetUtilities() const
{
    return m_utilities ? *m_utilities : *SingletonWrapperT<SqlCDataTypeUtilities>::GetInstance();
}

// A custom creator must return finished metadata, because ApplyDefaults is not run on its result.
// On the standard path a code without a table row raises an exception, and the AutoPtr then frees
// the new object.
AutoPtr<SqlCTypeMetadata> SqlCTypeMetadataFactory::CreateNewSqlCTypeMetadata(int16_t in_cType)
{
    if (ShouldCallCreateNewCustomSqlCTypeMetadata(in_cType))
    {
        return CreateNewCustomSqlCTypeMetadata(in_cType);
    }
    AutoPtr<SqlCTypeMetadata> metadata(new SqlCTypeMetadata(in_cType, GetUtilities().RequiresPrecision(in_cType)));
    ApplyDefaults(*metadata);
    return metadata;
}

// Works in place and keeps the type code, which is what lets SqlCData reuse its metadata.
void SqlCTypeMetadataFactory::ResetTypeDefaults(SqlCTypeMetadata* io_metadata)
{
    TAVRO_ASSERT(io_metadata);
    ApplyDefaults(*io_metadata);
}

void SqlCTypeMetadataFactory::ApplyDefaults(SqlCTypeMetadata& io_metadata)
{
    // Flags from an earlier use must not survive into either branch below.
    io_metadata.ClearTypeFlags();
    // True from the hook means that it has set all the defaults itself, so the table is skipped.
    if (!ResetCustomTypeDefaults(&io_metadata))
    {
        SetupStandardTypeDefaults(io_metadata);
    }
}

// The range test comes first, so standard codes never reach the utilities.
bool SqlCTypeMetadataFactory::ShouldCallCreateNewCustomSqlCTypeMetadata(int16_t in_cType) const
{
    return in_cType >= SQL_DRIVER_C_TYPE_BASE && GetUtilities().IsSupportedCustomType(in_cType);
}

bool SqlCTypeMetadataFactory::ResetCustomTypeDefaults(SqlCTypeMetadata*)
{
    return false;
}

// Reached only when the utilities report a custom code as supported; this implementation creates
// none and raises.
AutoPtr<SqlCTypeMetadata> SqlCTypeMetadataFactory::CreateNewCustomSqlCTypeMetadata(int16_t)
{
    TAVROTHROW_INVALID_OPR(L"SqlCTypeMetadataFactory::CreateNewCustomSqlCTypeMetadata");
}

// The encoding is set before the row is looked up. If the code has no row, the exception leaves
// the flags cleared and the encoding changed, while the other fields keep their former values.
void SqlCTypeMetadataFactory::SetupStandardTypeDefaults(SqlCTypeMetadata& io_metadata) const
{
    const int16_t cType = io_metadata.GetSqlCType();
    // Only SQL_C_CHAR follows the factory's own encoding; every other code, even a numeric one,
    // gets that of the driver manager.
    io_metadata.SetEncoding(
        SQL_C_CHAR_CODE == cType ? m_cCharEncoding : static_cast<EncodingType>(tavro_wstring::s_driverManagerEncoding));
    const CTypeDefaults* row = FindDefaults(cType);
    if (nullptr == row)
    {
        TAVROTHROW_INVALID_ARG_PARAM(L"io_typeMetadata");
    }
    io_metadata.SetTDWType(row->m_tdwType);
    io_metadata.SetIsFixedLength(row->m_isFixedLength);
    io_metadata.SetFixedOctetLength(row->m_fixedOctetLength);
    io_metadata.SetPrecision(row->m_precision);
    io_metadata.SetScale(row->m_scale);
    io_metadata.SetLengthOrIntervalPrecision(row->m_length);
    io_metadata.SetNumPrecRadix(row->m_radix);
    io_metadata.SetTypeFlags(row->m_flags);
}

} // namespace Support
} // namespace Tavro
