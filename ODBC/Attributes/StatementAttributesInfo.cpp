#include "ODBC/StatementAttributesInfo.h"

#include "AttributeTableLookup.h"
#include "ODBC/ODBCInternalException.h"
#include "Support/Exceptions/TavroThrow.h"

#include <sqlext.h>

namespace Tavro {
namespace ODBC {

namespace {

using Support::AttributeType;

enum StmtAttrFlags : uint8_t
{
    NONE = 0,
    READ_ONLY = 1,
    ODBC_HELD = 2,
    DSI_ONLY = 4,
    DESC_HEADER = 8,
    DESC_HANDLE = 16,
    MODIFIABLE = 32 // the DSI statement may put a similar value in its place
};

struct StmtAttrRow
{
    int32_t m_id;
    AttributeType m_kind;
    uint8_t m_flags;
};

constexpr AttributeType UNATIVE = Support::ATTR_UINT_NATIVE;
constexpr AttributeType POINTER = Support::ATTR_POINTER;

// Sorted by id.
constexpr StmtAttrRow STATEMENT_ATTRIBUTES[] = {
    {SQL_ATTR_CURSOR_SENSITIVITY, UNATIVE, ODBC_HELD},
    {SQL_ATTR_CURSOR_SCROLLABLE, UNATIVE, ODBC_HELD},
    {SQL_ATTR_QUERY_TIMEOUT, UNATIVE, DSI_ONLY | MODIFIABLE},
    {SQL_ATTR_MAX_ROWS, UNATIVE, DSI_ONLY | MODIFIABLE},
    {SQL_ATTR_NOSCAN, UNATIVE, DSI_ONLY | MODIFIABLE},
    {SQL_ATTR_MAX_LENGTH, UNATIVE, DSI_ONLY | MODIFIABLE},
    {SQL_ATTR_ASYNC_ENABLE, UNATIVE, ODBC_HELD},
    {SQL_ATTR_ROW_BIND_TYPE, UNATIVE, DESC_HEADER},
    {SQL_ATTR_CURSOR_TYPE, UNATIVE, ODBC_HELD | MODIFIABLE},
    {SQL_ATTR_CONCURRENCY, UNATIVE, ODBC_HELD | MODIFIABLE},
    {SQL_ROWSET_SIZE, UNATIVE, ODBC_HELD},
    {SQL_ATTR_RETRIEVE_DATA, UNATIVE, DSI_ONLY | MODIFIABLE},
    {SQL_ATTR_USE_BOOKMARKS, UNATIVE, ODBC_HELD},
    {SQL_ATTR_ROW_NUMBER, UNATIVE, ODBC_HELD | READ_ONLY},
    {SQL_ATTR_ENABLE_AUTO_IPD, UNATIVE, ODBC_HELD},
    {SQL_ATTR_PARAM_BIND_OFFSET_PTR, POINTER, DESC_HEADER},
    {SQL_ATTR_PARAM_BIND_TYPE, UNATIVE, DESC_HEADER},
    {SQL_ATTR_PARAM_OPERATION_PTR, POINTER, DESC_HEADER},
    {SQL_ATTR_PARAM_STATUS_PTR, POINTER, DESC_HEADER},
    {SQL_ATTR_PARAMS_PROCESSED_PTR, POINTER, DESC_HEADER},
    {SQL_ATTR_PARAMSET_SIZE, UNATIVE, DESC_HEADER},
    {SQL_ATTR_ROW_BIND_OFFSET_PTR, POINTER, DESC_HEADER},
    {SQL_ATTR_ROW_OPERATION_PTR, POINTER, DESC_HEADER},
    {SQL_ATTR_ROW_STATUS_PTR, POINTER, DESC_HEADER},
    {SQL_ATTR_ROWS_FETCHED_PTR, POINTER, DESC_HEADER},
    {SQL_ATTR_ROW_ARRAY_SIZE, UNATIVE, DESC_HEADER | MODIFIABLE},
    {SQL_ATTR_APP_ROW_DESC, POINTER, DESC_HANDLE},
    {SQL_ATTR_APP_PARAM_DESC, POINTER, DESC_HANDLE},
    {SQL_ATTR_IMP_ROW_DESC, POINTER, DESC_HANDLE | READ_ONLY},
    {SQL_ATTR_IMP_PARAM_DESC, POINTER, DESC_HANDLE | READ_ONLY},
    {SQL_ATTR_METADATA_ID, UNATIVE, ODBC_HELD},
};
static_assert(AttributeTable::IsSorted(STATEMENT_ATTRIBUTES), "statement attributes sorted by id");

bool HasFlag(int32_t in_attribute, uint8_t in_flag)
{
    const StmtAttrRow* row = AttributeTable::Find(STATEMENT_ATTRIBUTES, in_attribute);
    return (nullptr != row) && (0 != (row->m_flags & in_flag));
}

std::vector<int32_t> IdsWithFlag(uint8_t in_flag)
{
    std::vector<int32_t> ids;
    for (const StmtAttrRow& row : STATEMENT_ATTRIBUTES)
    {
        if (0 != (row.m_flags & in_flag))
        {
            ids.push_back(row.m_id);
        }
    }
    return ids;
}

} // namespace

const StatementAttributesInfo StatementAttributesInfo::s_instance;

StatementAttributesInfo::StatementAttributesInfo()
    : m_odbcOnly(IdsWithFlag(ODBC_HELD)), m_dsiOnly(IdsWithFlag(DSI_ONLY))
{
}

bool StatementAttributesInfo::IsStatementAttribute(int32_t in_attribute) const
{
    return nullptr != AttributeTable::Find(STATEMENT_ATTRIBUTES, in_attribute);
}

AttributeType StatementAttributesInfo::GetAttributeType(int32_t in_attribute) const
{
    const StmtAttrRow* row = AttributeTable::Find(STATEMENT_ATTRIBUTES, in_attribute);
    if (nullptr == row)
    {
        TAVROTHROW(ODBCInternalException(Support::tavro_wstring(L"UnknownAttribute")));
    }
    return row->m_kind;
}

bool StatementAttributesInfo::IsReadOnlyAttribute(int32_t in_attribute) const
{
    return HasFlag(in_attribute, READ_ONLY);
}

bool StatementAttributesInfo::IsNonDSIAttribute(int32_t in_attribute) const
{
    return HasFlag(in_attribute, ODBC_HELD);
}

bool StatementAttributesInfo::IsDSIOnlyAttribute(int32_t in_attribute) const
{
    return HasFlag(in_attribute, DSI_ONLY);
}

bool StatementAttributesInfo::IsDescHeaderAttribute(int32_t in_attribute) const
{
    return HasFlag(in_attribute, DESC_HEADER);
}

bool StatementAttributesInfo::IsDescHandleAttribute(int32_t in_attribute) const
{
    return HasFlag(in_attribute, DESC_HANDLE);
}

bool StatementAttributesInfo::IsModifiableAttribute(int32_t in_attribute) const
{
    return HasFlag(in_attribute, MODIFIABLE);
}

} // namespace ODBC
} // namespace Tavro
