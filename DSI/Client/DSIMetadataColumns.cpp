#include "DSI/DSIMetadataColumns.h"

#include "ColumnListErrors.h"
#include "DSI/DSIColumn.h"
#include "DSI/DSIOutputMetadataColumn.h"
#include "Support/ILogger.h"

namespace Tavro {
namespace DSI {

DSIMetadataColumns::DSIMetadataColumns(const std::vector<DSIOutputMetadataColumn*>& in_outputColumns,
                                       const std::vector<DSICustomMetadataColumn*>& in_customColumns)
    : m_outputColumns(in_outputColumns), m_customColumns(in_customColumns)
{
}

DSIMetadataColumns::~DSIMetadataColumns() = default;

IColumn* DSIMetadataColumns::GetColumn(uint16_t in_index)
{
    if (in_index < m_outputColumns.size())
    {
        return m_outputColumns[in_index];
    }
    const uint16_t customIndex = static_cast<uint16_t>(in_index - m_outputColumns.size());
    if (customIndex < m_customColumns.size())
    {
        return m_customColumns[customIndex];
    }
    ThrowInvalidColumnNumber(in_index);
}

uint16_t DSIMetadataColumns::GetColumnCount()
{
    return static_cast<uint16_t>(m_outputColumns.size() + m_customColumns.size());
}

void DSIMetadataColumns::LogColumns(Support::ILogger* in_log)
{
    TAVRO_ASSERT(in_log);
    if (in_log->GetLogLevel() >= Support::LOG_TRACE)
    {
        in_log->LogFunctionEntrance("Tavro::DSI", "DSIMetadataColumns", "LogColumns");
    }
    for (DSIOutputMetadataColumn* column : m_outputColumns)
    {
        column->LogColumn(in_log);
    }
    for (DSICustomMetadataColumn* column : m_customColumns)
    {
        column->LogColumn(in_log);
    }
}

} // namespace DSI
} // namespace Tavro
