#pragma once

#include "DSI/DSIEnvPropertyKey.h"

#include <map>

namespace Tavro {
namespace DSI {

// Which ODBC environment attributes and SQLGetInfo types are answered from
// environment properties.
class DSIEnvProperties
{
public:
    static const DSIEnvProperties& GetInstance();

    // False for an attribute (or information type) that has no property.
    bool MapEnvAttrKeyToDSIEnvPropKey(int in_attribute, DSIEnvPropertyKey& out_key) const;
    bool MapEnvInfoKeyToDSIEnvPropKey(int in_infoType, DSIEnvPropertyKey& out_key) const;

private:
    DSIEnvProperties();

    std::map<int, DSIEnvPropertyKey> m_attributeMap;
    std::map<int, DSIEnvPropertyKey> m_infoMap;
};

} // namespace DSI
} // namespace Tavro
