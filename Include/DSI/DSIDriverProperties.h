#pragma once

#include "DSI/DSIDriverPropertyKey.h"

#include <map>

namespace Tavro {
namespace DSI {

// Which SQLGetInfo information types are answered from driver properties.
class DSIDriverProperties
{
public:
    static const DSIDriverProperties& GetInstance();

    // False for an information type that has no driver property.
    bool MapDriverInfoKeyToDSIDriverPropKey(int in_infoType, DSIDriverPropertyKey& out_key) const;

private:
    DSIDriverProperties();

    std::map<int, DSIDriverPropertyKey> m_infoMap;
};

} // namespace DSI
} // namespace Tavro
