#pragma once

#include <string>

namespace Tavro {
namespace Drune {

// One table as a catalog call reports it. Descriptions are ordered by name
// alone, byte by byte, so a set keeps the first type seen for a name.
class DruneTableDescription
{
public:
    DruneTableDescription() = default;

    DruneTableDescription(std::string in_tableName, std::string in_tableType)
        : m_tableName(std::move(in_tableName)), m_tableType(std::move(in_tableType))
    {
    }

    bool operator<(const DruneTableDescription& in_other) const { return m_tableName < in_other.m_tableName; }

    // UTF-8.
    std::string m_tableName;

    // Such as "TABLE", "VIEW", "LOCAL TEMPORARY" or "GLOBAL TEMPORARY".
    std::string m_tableType;
};

} // namespace Drune
} // namespace Tavro
