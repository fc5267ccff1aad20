// Names of the connection properties, and the ODBC connection attributes and
// information types that map to them.
#pragma once

#include "DSI/DSIConnPropertyKey.h"
#include "Support/AttributeData.h"
#include "Support/AutoPtr.h"
#include "Support/tavro_wstring.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace DSI {

class DSIConnProperties
{
public:
    DSIConnProperties() = delete;

    /// True, with the key, when the connection attribute maps to a property.
    static bool MapConnAttrKeyToDSIConnPropKey(int32_t in_attribute, DSIConnPropertyKey& out_key);

    /// True, with the key, when the SQLGetInfo information type maps to a
    /// property.
    static bool MapConnInfoKeyToDSIConnPropKey(int32_t in_infoType, DSIConnPropertyKey& out_key);

    /// The key's name, which is also its enumerator's name. The key must be
    /// one of the enumeration's.
    static const Support::tavro_wstring& GetPropertyName(DSIConnPropertyKey in_key);

    /// The number of attributes and of information types that map to
    /// properties.
    static size_t GetConnAttrMapSize();
    static size_t GetConnInfoMapSize();

    /// The keys in the order the connection installs their defaults: first
    /// every fixed text default, then every fixed number, both in key order,
    /// up to the key before DSI_CONN_CONNECTION_STRING; then the keys from
    /// DSI_CONN_CONNECTION_STRING on in key order. Keys whose default the
    /// connection works out itself are in the list at their place;
    /// DSI_CONN_ALL is not in it.
    static const std::vector<DSIConnPropertyKey>& GetDefaultInstallOrder();

    /// The key's fixed default, made once per process and never changed
    /// (clone it to own one), or null where MakeFixedDefaultValue has none.
    static const Support::AttributeData* GetFixedDefaultValue(DSIConnPropertyKey in_key);

    /// A new value holding the key's fixed default, or null when the key has
    /// none (DSI_CONN_ALL and the keys whose default the connection works
    /// out: DSI_CONN_COLLATION_SEQ, DSI_CONN_DRIVER_NAME, DSI_CONN_DRIVER_VER,
    /// DSI_CONN_APP_CHAR_ENCODING).
    static Support::AutoPtr<Support::AttributeData> MakeFixedDefaultValue(DSIConnPropertyKey in_key);
};

} // namespace DSI
} // namespace Tavro
