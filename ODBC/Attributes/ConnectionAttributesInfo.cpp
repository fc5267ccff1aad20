/*
 * Answers what kind of value a connection attribute has, whether the ODBC layer holds it and
 * whether it can be set, from one compile-time table searched by id. The yes-or-no questions give
 * false for an unknown id, while GetAttributeType throws.
 */
#include "ODBC/ConnectionAttributesInfo.h"

#include "AttributeTableLookup.h"
#include "ODBC/ODBCInternalException.h"
#include "Support/Exceptions/TavroThrow.h"

#include <sqlext.h>

namespace Tavro {
namespace ODBC {

namespace {

using Support::AttributeType;

// These are bits that a row can combine with |, so a new flag needs the next unused power of two
// and must fit in 8 bits.
enum ConnAttrFlags : uint8_t
{
    NONE = 0,
    NON_DSI = 1, // held by the ODBC layer
    READ_ONLY = 2
};

struct ConnAttrRow
{
    int32_t m_id;
    // Decides how the pointer argument is converted on a set.
    AttributeType m_kind;
    uint8_t m_flags;
};

// Sorted by id. The DSI mapping knows every row that is not NON_DSI.
constexpr ConnAttrRow CONNECTION_ATTRIBUTES[] = {
    {SQL_ATTR_ASYNC_ENABLE, Support::ATTR_UINT_NATIVE, NON_DSI},
    {SQL_ATTR_ACCESS_MODE, Support::ATTR_UINT32, NONE},
    {SQL_ATTR_AUTOCOMMIT, Support::ATTR_UINT32, NONE},
    {SQL_ATTR_LOGIN_TIMEOUT, Support::ATTR_UINT32, NONE},
    {SQL_ATTR_TRANSLATE_LIB, Support::ATTR_WSTRING, NONE},
    {SQL_ATTR_TRANSLATE_OPTION, Support::ATTR_UINT32, NONE},
    {SQL_ATTR_TXN_ISOLATION, Support::ATTR_UINT32, NONE},
    {SQL_ATTR_CURRENT_CATALOG, Support::ATTR_WSTRING, NONE},
    {SQL_ATTR_QUIET_MODE, Support::ATTR_UINT_NATIVE, NONE},
    {SQL_ATTR_PACKET_SIZE, Support::ATTR_UINT32, NONE},
    {SQL_ATTR_CONNECTION_TIMEOUT, Support::ATTR_UINT32, NONE},
    {SQL_ATTR_ANSI_APP, Support::ATTR_INT32, NONE},
    {SQL_ATTR_RESET_CONNECTION, Support::ATTR_UINT32, NON_DSI},
    {SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE, Support::ATTR_UINT32, NON_DSI},
    {SQL_ATTR_CONNECTION_DEAD, Support::ATTR_UINT32, READ_ONLY},
    {SQL_ATTR_AUTO_IPD, Support::ATTR_UINT32, READ_ONLY},
    {SQL_ATTR_METADATA_ID, Support::ATTR_UINT32, NON_DSI},
};
// The order is by number, not by name: SQL_ATTR_ASYNC_ENABLE is 4 and so comes before
// SQL_ATTR_ACCESS_MODE, which is 101. A row added in the wrong place stops the build here.
static_assert(AttributeTable::IsSorted(CONNECTION_ATTRIBUTES), "connection attributes sorted by id");

bool HasFlag(int32_t in_attribute, uint8_t in_flag)
{
    const ConnAttrRow* row = AttributeTable::Find(CONNECTION_ATTRIBUTES, in_attribute);
    return (nullptr != row) && (0 != (row->m_flags & in_flag));
}

} // namespace

const ConnectionAttributesInfo ConnectionAttributesInfo::s_instance;

bool ConnectionAttributesInfo::IsConnectionAttribute(int32_t in_attribute) const
{
    return nullptr != AttributeTable::Find(CONNECTION_ATTRIBUTES, in_attribute);
}

bool ConnectionAttributesInfo::IsReadOnlyAttribute(int32_t in_attribute) const
{
    return HasFlag(in_attribute, READ_ONLY);
}

bool ConnectionAttributesInfo::IsNonDSIAttribute(int32_t in_attribute) const
{
    return HasFlag(in_attribute, NON_DSI);
}

AttributeType ConnectionAttributesInfo::GetAttributeType(int32_t in_attribute) const
{
    const ConnAttrRow* row = AttributeTable::Find(CONNECTION_ATTRIBUTES, in_attribute);
    // Callers ask IsConnectionAttribute first, as KindForSetting does, so an unknown id here is an
    // internal error and not the application's mistake.
    if (nullptr == row)
    {
        TAVROTHROW(ODBCInternalException(Support::tavro_wstring(L"UnknownAttribute")));
    }
    return row->m_kind;
}

} // namespace ODBC
} // namespace Tavro
