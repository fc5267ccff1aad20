/*
 * Turns the connection property list into one constant table and answers lookups from it:
 * attribute or information type to key, key to name, and key to fixed default. The maps, names,
 * install order and defaults are each built from the table on first use and then shared as
 * function-local statics. The table is indexed directly by key, which compile-time checks make
 * possible. A property whose default is computed or absent has a null fixed default.
 */
#include "DSI/DSIConnProperties.h"

#include "Support/Tavro.h"

#include <sql.h>
#include <sqlext.h>

#include <map>
#include <type_traits>

namespace Tavro {
namespace DSI {

using Support::AttributeData;
using Support::AutoPtr;
using Support::tavro_wstring;

namespace {

// Markers of the property list for "no information type" and "no attribute".
constexpr int32_t NO_INFO = -1;
// Must stay equal to NO_INFO: BuildCodeMap tests both code columns against NO_INFO alone.
constexpr int32_t NO_ATTR = -1;

// The driver-defined connection attributes that carry the connection string
// and the refresh model.
constexpr int32_t CONN_ATTR_CONNECTION_STRING = 122;
constexpr int32_t CONN_ATTR_REFRESH_MODEL = 123;

enum class DefaultKind
{
    // NONE and COMPUTED both give no fixed value, but the install order tells them apart: before
    // the connection string it lists COMPUTED keys and leaves NONE keys out.
    NONE,
    COMPUTED,
    WSTR,
    INT16,
    INT32,
    UINT16,
    UINT32,
    UINT_NATIVE
};

struct PropertyEntry
{
    DSIConnPropertyKey m_key;
    const char* m_name;
    int32_t m_infoType;
    int32_t m_attribute;
    DefaultKind m_defaultKind;
    // One list value fills this pair: a number leaves the text nullptr, and a text leaves the
    // number 0.
    uint64_t m_defaultNumber;
    const char* m_defaultText;
};

// The list's default column holds a number or a text.
template <typename T>
constexpr uint64_t DefaultNumber(T in_value)
{
    // The branch not taken is dropped at compile time, so a text is never cast to a number. A
    // negative number survives the detour: -1 is stored as 2^64 - 1 and becomes -1 again when cast
    // to int32_t.
    if constexpr (std::is_integral<T>::value)
    {
        return static_cast<uint64_t>(in_value);
    }
    else
    {
        return 0;
    }
}

template <typename T>
constexpr const char* DefaultText(T in_value)
{
    if constexpr (std::is_integral<T>::value)
    {
        return nullptr;
    }
    else
    {
        return in_value;
    }
}

// The name is the key's own spelling, made by #key, so the two cannot drift apart. The value is
// expanded twice, once for each default field.
#define DSI_CONN_PROPERTY_ENTRY(key, info, attribute, kind, value) \
    {key, #key, info, attribute, DefaultKind::kind, DefaultNumber(value), DefaultText(value)},

constexpr PropertyEntry PROPERTIES[] = {DSI_CONN_PROPERTY_KEY_LIST(DSI_CONN_PROPERTY_ENTRY)};

#undef DSI_CONN_PROPERTY_ENTRY

static_assert(sizeof(PROPERTIES) / sizeof(PROPERTIES[0]) == DSI_CONN_PROPERTY_KEY_COUNT,
              "one list line per connection property key");

constexpr bool KeysAreInListOrder()
{
    for (size_t i = 0; i < sizeof(PROPERTIES) / sizeof(PROPERTIES[0]); ++i)
    {
        if (static_cast<size_t>(PROPERTIES[i].m_key) != i)
        {
            return false;
        }
    }
    return true;
}
// EntryOf and the names and defaults vectors use the key as an index, so entry i must hold key i.
// Two swapped list lines stop the build here.
static_assert(KeysAreInListOrder(), "the list is in key order");

const PropertyEntry& EntryOf(DSIConnPropertyKey in_key)
{
    TAVRO_ASSERT((0 <= in_key) && (in_key < DSI_CONN_PROPERTY_KEY_COUNT));
    return PROPERTIES[in_key];
}

typedef std::map<int32_t, DSIConnPropertyKey> CodeToKeyMap;

// The pointer to member selects the code column, so the same loop serves attributes and
// information types.
CodeToKeyMap BuildCodeMap(int32_t PropertyEntry::*in_code)
{
    CodeToKeyMap map;
    for (const PropertyEntry& entry : PROPERTIES)
    {
        if (NO_INFO != entry.*in_code)
        {
            // emplace keeps the first entry for a code. As the table is in key order, the lowest
            // key wins if two properties share one.
            map.emplace(entry.*in_code, entry.m_key);
        }
    }
    return map;
}

const CodeToKeyMap& ConnAttrMap()
{
    static const CodeToKeyMap map = BuildCodeMap(&PropertyEntry::m_attribute);
    return map;
}

const CodeToKeyMap& ConnInfoMap()
{
    static const CodeToKeyMap map = BuildCodeMap(&PropertyEntry::m_infoType);
    return map;
}

bool Lookup(const CodeToKeyMap& in_map, int32_t in_code, DSIConnPropertyKey& out_key)
{
    // out_key is written only on a hit; after a miss it still holds what the caller put there.
    const CodeToKeyMap::const_iterator it = in_map.find(in_code);
    if (in_map.end() == it)
    {
        return false;
    }
    out_key = it->second;
    return true;
}

std::vector<tavro_wstring> BuildNames()
{
    std::vector<tavro_wstring> names;
    names.reserve(DSI_CONN_PROPERTY_KEY_COUNT);
    for (const PropertyEntry& entry : PROPERTIES)
    {
        names.emplace_back(entry.m_name);
    }
    return names;
}

bool IsFixedNumber(DefaultKind in_kind)
{
    return (DefaultKind::NONE != in_kind) && (DefaultKind::COMPUTED != in_kind) && (DefaultKind::WSTR != in_kind);
}

// Texts first, then numbers, for the keys before the connection string; the
// keys from the connection string on follow in their order. The worked-out
// defaults before the connection string are texts (the collation sequence).
std::vector<DSIConnPropertyKey> BuildInstallOrder()
{
    std::vector<DSIConnPropertyKey> order;
    for (const PropertyEntry& entry : PROPERTIES)
    {
        // The kinds that pass this test are WSTR and COMPUTED.
        if ((entry.m_key < DSI_CONN_CONNECTION_STRING) && (DefaultKind::NONE != entry.m_defaultKind) &&
            !IsFixedNumber(entry.m_defaultKind))
        {
            order.push_back(entry.m_key);
        }
    }
    for (const PropertyEntry& entry : PROPERTIES)
    {
        if ((entry.m_key < DSI_CONN_CONNECTION_STRING) && IsFixedNumber(entry.m_defaultKind))
        {
            order.push_back(entry.m_key);
        }
    }
    for (const PropertyEntry& entry : PROPERTIES)
    {
        // The default kind is not tested here: from the connection string on, NONE keys are listed
        // too. Whoever walks the order must therefore expect keys whose fixed default is null.
        if (entry.m_key >= DSI_CONN_CONNECTION_STRING)
        {
            order.push_back(entry.m_key);
        }
    }
    return order;
}

} // namespace

bool DSIConnProperties::MapConnAttrKeyToDSIConnPropKey(int32_t in_attribute, DSIConnPropertyKey& out_key)
{
    return Lookup(ConnAttrMap(), in_attribute, out_key);
}

bool DSIConnProperties::MapConnInfoKeyToDSIConnPropKey(int32_t in_infoType, DSIConnPropertyKey& out_key)
{
    return Lookup(ConnInfoMap(), in_infoType, out_key);
}

const tavro_wstring& DSIConnProperties::GetPropertyName(DSIConnPropertyKey in_key)
{
    static const std::vector<tavro_wstring> names = BuildNames();
    TAVRO_ASSERT((0 <= in_key) && (in_key < DSI_CONN_PROPERTY_KEY_COUNT));
    return names[in_key];
}

size_t DSIConnProperties::GetConnAttrMapSize()
{
    // Counts distinct attribute codes, which leaves out properties without an attribute and counts
    // a shared code once.
    return ConnAttrMap().size();
}

size_t DSIConnProperties::GetConnInfoMapSize()
{
    return ConnInfoMap().size();
}

const std::vector<DSIConnPropertyKey>& DSIConnProperties::GetDefaultInstallOrder()
{
    static const std::vector<DSIConnPropertyKey> order = BuildInstallOrder();
    return order;
}

// Every connection starts from the same fixed defaults: made once, they are
// cloned instead of being rebuilt (texts decoded again) for each connection.
const AttributeData* DSIConnProperties::GetFixedDefaultValue(DSIConnPropertyKey in_key)
{
    // NONE and COMPUTED keys keep a null entry, so that positions do not shift and the key can be
    // the index. The pointer handed out belongs to this vector: callers clone the value and must
    // not delete it.
    static const std::vector<AutoPtr<AttributeData>> defaults = [] {
        std::vector<AutoPtr<AttributeData>> values;
        values.reserve(DSI_CONN_PROPERTY_KEY_COUNT);
        for (int32_t key = 0; key < DSI_CONN_PROPERTY_KEY_COUNT; ++key)
        {
            values.push_back(MakeFixedDefaultValue(static_cast<DSIConnPropertyKey>(key)));
        }
        return values;
    }();
    TAVRO_ASSERT((0 <= in_key) && (in_key < DSI_CONN_PROPERTY_KEY_COUNT));
    return defaults[static_cast<size_t>(in_key)].Get();
}

AutoPtr<AttributeData> DSIConnProperties::MakeFixedDefaultValue(DSIConnPropertyKey in_key)
{
    const PropertyEntry& entry = EntryOf(in_key);
    const uint64_t number = entry.m_defaultNumber;
    switch (entry.m_defaultKind)
    {
    case DefaultKind::NONE:
    case DefaultKind::COMPUTED:
        return AutoPtr<AttributeData>();
    case DefaultKind::WSTR:
        return AttributeData::MakeNewWStringAttributeData(tavro_wstring(entry.m_defaultText));
    case DefaultKind::INT16:
        // The casts undo the widening to uint64_t done when the table was built.
        return AttributeData::MakeNewInt16AttributeData(static_cast<int16_t>(number));
    case DefaultKind::INT32:
        return AttributeData::MakeNewInt32AttributeData(static_cast<int32_t>(number));
    case DefaultKind::UINT16:
        return AttributeData::MakeNewUInt16AttributeData(static_cast<uint16_t>(number));
    case DefaultKind::UINT32:
        return AttributeData::MakeNewUInt32AttributeData(static_cast<uint32_t>(number));
    case DefaultKind::UINT_NATIVE:
        return AttributeData::MakeNewUIntNativeAttributeData(number);
    }
    // Reached only by a value outside the enumeration, as each case above returns.
    TAVRO_ABORT_INVALID_ENUM(entry.m_defaultKind);
}

} // namespace DSI
} // namespace Tavro
