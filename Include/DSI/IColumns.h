#pragma once

#include <cstdint>

namespace Tavro {
namespace Support {
class ILogger;
} // namespace Support

namespace DSI {

class IColumn;

// The columns of a result set.
class IColumns
{
public:
    virtual ~IColumns();

    // Stays owned by the column list.
    virtual IColumn* GetColumn(uint16_t in_index) = 0;
    virtual uint16_t GetColumnCount() = 0;
    virtual void LogColumns(Support::ILogger* in_log) = 0;
};

} // namespace DSI
} // namespace Tavro
