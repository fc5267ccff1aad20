// The value kind of every information type SQLGetInfo answers, as lists per
// kind folded at compile time into one table over the dense range 0..173;
// the few types above it are told apart by hand.
#include "ODBC/CInterfaceUtilities.h"

#include "Support/DiagState.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/NumberConverter.h"

#include <array>
#include <vector>

namespace Tavro {
namespace ODBC {

using Support::AttributeType;

namespace {

constexpr uint16_t DENSE_END = 174;

constexpr uint16_t WSTRING_TYPES[] = {2,  6,  7,  10, 11, 13, 14, 16, 17, 18, 19, 20, 21, 25,  27,  29,  36, 37,
                                      38, 39, 40, 41, 42, 45, 47, 73, 77, 87, 89, 90, 94, 103, 111, 113, 171};
constexpr uint16_t UINT16_TYPES[] = {0,  1,  22, 23, 24, 28, 30, 31, 32,  33,  34,  35,  46,  74,
                                     75, 84, 85, 88, 93, 97, 98, 99, 100, 101, 106, 107, 114, 116};
constexpr uint16_t INT16_TYPES[] = {9, 12, 15};
constexpr uint16_t INT32_TYPES[] = {8, 43, 78, 79, 80, 83, 86};
constexpr uint16_t POINTER_TYPES[] = {3, 4, 5, 76, 135};

template <size_t N>
constexpr void Mark(std::array<AttributeType, DENSE_END>& io_table, const uint16_t (&in_types)[N],
                    AttributeType in_kind)
{
    for (uint16_t type : in_types)
    {
        io_table[type] = in_kind;
    }
}

constexpr std::array<AttributeType, DENSE_END> MakeDenseTable()
{
    std::array<AttributeType, DENSE_END> table{};
    for (AttributeType& kind : table)
    {
        kind = Support::ATTR_UINT32;
    }
    Mark(table, WSTRING_TYPES, Support::ATTR_WSTRING);
    Mark(table, UINT16_TYPES, Support::ATTR_UINT16);
    Mark(table, INT16_TYPES, Support::ATTR_INT16);
    Mark(table, INT32_TYPES, Support::ATTR_INT32);
    Mark(table, POINTER_TYPES, Support::ATTR_UINT_NATIVE);
    return table;
}

constexpr std::array<AttributeType, DENSE_END> DENSE_TABLE = MakeDenseTable();

} // namespace

AttributeType CInterfaceUtilities::GetInfoSqlType(uint16_t in_infoType)
{
    if (in_infoType < DENSE_END)
    {
        return DENSE_TABLE[in_infoType];
    }
    switch (in_infoType)
    {
    case 10000: // SQL_XOPEN_CLI_YEAR
    case 10002: // SQL_DESCRIBE_PARAMETER
    case 10003: // SQL_CATALOG_NAME
    case 10004: // SQL_COLLATION_SEQ
        return Support::ATTR_WSTRING;
    case 10005: // SQL_MAX_IDENTIFIER_LEN
        return Support::ATTR_UINT16;
    case 10001: // SQL_CURSOR_SENSITIVITY
    case 10021: // SQL_ASYNC_MODE
    case 10022: // SQL_MAX_ASYNC_CONCURRENT_STATEMENTS
    case 10023: // SQL_ASYNC_DBC_FUNCTIONS
    case 10024: // SQL_DRIVER_AWARE_POOLING_SUPPORTED
    case 10025: // SQL_ASYNC_NOTIFICATION
        return Support::ATTR_UINT32;
    default:
        break;
    }
    // An information type ODBC does not list is the application's mistake:
    // HY096, as for one the driver holds no value of.
    TAVROTHROW(Support::ErrorException(
        Support::DIAG_INVALID_INFO_TYPE, Support::ODBC_ERROR, Support::tavro_wstring(L"InvalidGetInfoField"),
        std::vector<Support::tavro_wstring>{Support::NumberConverter::ConvertUInt16ToWString(in_infoType)}));
}

} // namespace ODBC
} // namespace Tavro
