#include "DSI/DSIEnvProperties.h"

namespace Tavro {
namespace DSI {

namespace {

// ODBC codes (sql.h, sqlext.h).
const int SQL_ATTR_OUTPUT_NTS = 10001;
const int SQL_ATTR_ODBC_VERSION = 200;
const int ENV_STRING_ATTR_203 = 203;
const int ENV_STRING_ATTR_204 = 204;
const int SQL_MAX_DRIVER_CONNECTIONS = 0;

bool Lookup(const std::map<int, DSIEnvPropertyKey>& in_map, int in_code, DSIEnvPropertyKey& out_key)
{
    const auto found = in_map.find(in_code);
    if (found == in_map.end())
    {
        return false;
    }
    out_key = found->second;
    return true;
}

} // namespace

DSIEnvProperties::DSIEnvProperties()
    : m_attributeMap{{SQL_ATTR_OUTPUT_NTS, DSI_ENV_OUTPUT_NTS},
                     {SQL_ATTR_ODBC_VERSION, DSI_ENV_ODBC_VERSION},
                     {ENV_STRING_ATTR_203, DSI_ENV_STRING_ATTR_203},
                     {ENV_STRING_ATTR_204, DSI_ENV_STRING_ATTR_204}},
      m_infoMap{{SQL_MAX_DRIVER_CONNECTIONS, DSI_ENV_MAX_DRIVER_CONNECTIONS}}
{
}

const DSIEnvProperties& DSIEnvProperties::GetInstance()
{
    static const DSIEnvProperties s_instance;
    return s_instance;
}

bool DSIEnvProperties::MapEnvAttrKeyToDSIEnvPropKey(int in_attribute, DSIEnvPropertyKey& out_key) const
{
    return Lookup(m_attributeMap, in_attribute, out_key);
}

bool DSIEnvProperties::MapEnvInfoKeyToDSIEnvPropKey(int in_infoType, DSIEnvPropertyKey& out_key) const
{
    return Lookup(m_infoMap, in_infoType, out_key);
}

} // namespace DSI
} // namespace Tavro
