#include "DSI/DSIStmtProperties.h"

#include "Support/Tavro.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace Tavro {
namespace DSI {

using Support::AttributeData;
using Support::AutoPtr;
using Support::tavro_wstring;

namespace {

constexpr int32_t NO_ATTR = -1;

// Every statement property with the attribute that maps to it and its
// default, in key order.
struct StmtPropertyEntry
{
    DSIStmtPropertyKey m_key;
    const char* m_name;
    int32_t m_attribute;
    Support::AttributeType m_type;
    uint64_t m_default;
};

#define DSI_STMT_ENTRY(key, attribute, type, value) \
    {                                               \
        key, #key, attribute, Support::type, value  \
    }

// The maximum length limit is 2^32 - 1: lengths travel as 32-bit values.
const StmtPropertyEntry STMT_PROPERTIES[] = {
    DSI_STMT_ENTRY(DSI_STMT_MAX_LENGTH, SQL_ATTR_MAX_LENGTH, ATTR_UINT_NATIVE, 0),
    DSI_STMT_ENTRY(DSI_STMT_MAX_ROWS, SQL_ATTR_MAX_ROWS, ATTR_UINT_NATIVE, 0),
    DSI_STMT_ENTRY(DSI_STMT_QUERY_TIMEOUT, SQL_ATTR_QUERY_TIMEOUT, ATTR_UINT_NATIVE, 0),
    DSI_STMT_ENTRY(DSI_STMT_ADVANCED_CURSOR_TYPES, NO_ATTR, ATTR_UINT16, 0),
    DSI_STMT_ENTRY(DSI_STMT_RETRIEVE_DATA, SQL_ATTR_RETRIEVE_DATA, ATTR_UINT_NATIVE, 1),
    DSI_STMT_ENTRY(DSI_STMT_ROWSET_SIZE, NO_ATTR, ATTR_UINT_NATIVE, 1),
    DSI_STMT_ENTRY(DSI_STMT_MAX_LENGTH_MAX_LIMIT, NO_ATTR, ATTR_UINT_NATIVE, 4294967295u),
    DSI_STMT_ENTRY(DSI_STMT_MAX_LENGTH_MIN_LIMIT, NO_ATTR, ATTR_UINT_NATIVE, 0),
    DSI_STMT_ENTRY(DSI_STMT_MAX_ROWS_MAX_LIMIT, NO_ATTR, ATTR_UINT_NATIVE, 0),
    DSI_STMT_ENTRY(DSI_STMT_MAX_ROWS_MIN_LIMIT, NO_ATTR, ATTR_UINT_NATIVE, 0),
    DSI_STMT_ENTRY(DSI_STMT_QUERY_TIMEOUT_MAX_LIMIT, NO_ATTR, ATTR_UINT_NATIVE, 0),
    DSI_STMT_ENTRY(DSI_STMT_QUERY_TIMEOUT_MIN_LIMIT, NO_ATTR, ATTR_UINT_NATIVE, 0),
    DSI_STMT_ENTRY(DSI_STMT_ROWSET_SIZE_MAX_LIMIT, NO_ATTR, ATTR_UINT_NATIVE, 0),
    DSI_STMT_ENTRY(DSI_STMT_ROWSET_SIZE_MIN_LIMIT, NO_ATTR, ATTR_UINT_NATIVE, 0),
    DSI_STMT_ENTRY(DSI_STMT_NOSCAN, SQL_ATTR_NOSCAN, ATTR_UINT_NATIVE, 0),
};

#undef DSI_STMT_ENTRY

struct LimitEntry
{
    DSIStmtPropertyKey m_key;
    DSIStmtPropertyLimitKeys m_limits;
};

const LimitEntry LIMITS[] = {
    {DSI_STMT_MAX_LENGTH, {DSI_STMT_MAX_LENGTH_MAX_LIMIT, DSI_STMT_MAX_LENGTH_MIN_LIMIT}},
    {DSI_STMT_MAX_ROWS, {DSI_STMT_MAX_ROWS_MAX_LIMIT, DSI_STMT_MAX_ROWS_MIN_LIMIT}},
    {DSI_STMT_QUERY_TIMEOUT, {DSI_STMT_QUERY_TIMEOUT_MAX_LIMIT, DSI_STMT_QUERY_TIMEOUT_MIN_LIMIT}},
    {DSI_STMT_ROWSET_SIZE, {DSI_STMT_ROWSET_SIZE_MAX_LIMIT, DSI_STMT_ROWSET_SIZE_MIN_LIMIT}},
};

AutoPtr<AttributeData> MakeValue(Support::AttributeType in_type, uint64_t in_value)
{
    switch (in_type)
    {
    case Support::ATTR_UINT16:
        return AttributeData::MakeNewUInt16AttributeData(static_cast<uint16_t>(in_value));
    case Support::ATTR_UINT_NATIVE:
        return AttributeData::MakeNewUIntNativeAttributeData(in_value);
    default:
        TAVRO_ABORT_INVALID_ENUM(in_type);
    }
}

DSIStmtPropertyMap BuildDefaults()
{
    DSIStmtPropertyMap defaults;
    for (const StmtPropertyEntry& entry : STMT_PROPERTIES)
    {
        defaults.TakeOwnership(entry.m_key, MakeValue(entry.m_type, entry.m_default).Detach());
    }
    return defaults;
}

typedef std::vector<std::pair<DSIStmtPropertyKey, tavro_wstring>> NameTable;

NameTable BuildNames()
{
    NameTable names;
    names.emplace_back(DSI_STMT_ALL, tavro_wstring("DSI_STMT_ALL"));
    for (const StmtPropertyEntry& entry : STMT_PROPERTIES)
    {
        names.emplace_back(entry.m_key, tavro_wstring(entry.m_name));
    }
    std::sort(names.begin(), names.end(),
              [](const NameTable::value_type& a, const NameTable::value_type& b) { return a.first < b.first; });
    return names;
}

const NameTable& Names()
{
    static const NameTable names = BuildNames();
    return names;
}

} // namespace

bool DSIStmtProperties::MapStmtAttrKeyToDSIStmtPropKey(int32_t in_attribute, DSIStmtPropertyKey& out_key)
{
    for (const StmtPropertyEntry& entry : STMT_PROPERTIES)
    {
        if ((NO_ATTR != entry.m_attribute) && (in_attribute == entry.m_attribute))
        {
            out_key = entry.m_key;
            return true;
        }
    }
    return false;
}

bool DSIStmtProperties::MapDSIStmtPropKeyToDSIStmtPropLimitations(DSIStmtPropertyKey in_key,
                                                                  DSIStmtPropertyLimitKeys& out_limitKeys)
{
    for (const LimitEntry& entry : LIMITS)
    {
        if (in_key == entry.m_key)
        {
            out_limitKeys = entry.m_limits;
            return true;
        }
    }
    return false;
}

const DSIStmtPropertyMap& DSIStmtProperties::GetDefaultStatementProperties()
{
    static const DSIStmtPropertyMap defaults = BuildDefaults();
    return defaults;
}

const tavro_wstring& DSIStmtProperties::GetPropertyName(DSIStmtPropertyKey in_key)
{
    const NameTable& names = Names();
    const NameTable::const_iterator it =
        std::lower_bound(names.begin(), names.end(), in_key,
                         [](const NameTable::value_type& entry, DSIStmtPropertyKey key) { return entry.first < key; });
    TAVRO_ASSERT(names.end() != it);
    TAVRO_ASSERT(it->first == in_key);
    return it->second;
}

} // namespace DSI
} // namespace Tavro
