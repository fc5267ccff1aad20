/*
 * Presents chosen columns of another column list under new numbers. A view index leads through the
 * mapping to a column of the underlying list, which the view refers to but does not own, so that
 * list must outlive it. The mapping is checked on construction; later lookups check only the view
 * index.
 */
#include "DSI/DSIColumnsView.h"

#include "DSI/IColumn.h"
#include "Support/Exceptions/InternalErrors.h"
#include "Support/ILogger.h"

namespace Tavro {
namespace DSI {

namespace {

// A view's own column numbers must stay below 65535.
constexpr size_t MAX_VIEW_COLUMNS = 65534;

} // namespace

DSIColumnsView::DSIColumnsView(const std::vector<uint16_t>& in_mapping, IColumns& in_columns)
    : m_mapping(in_mapping), m_columns(in_columns)
{
    // This limit also keeps the cast to uint16_t in GetColumnCount from losing anything.
    if (m_mapping.size() > MAX_VIEW_COLUMNS)
    {
        TAVROTHROW_INVALID_ARG();
    }
    const uint16_t underlyingCount = m_columns.GetColumnCount();
    for (uint16_t index : m_mapping)
    {
        // Checked once, against the count at this moment. Repeats and any order are accepted: over
        // four columns, {3, 1, 3} gives a view of three.
        if (index >= underlyingCount)
        {
            TAVROTHROW_INVALID_ARG();
        }
    }
}

DSIColumnsView::~DSIColumnsView() = default;

uint16_t DSIColumnsView::GetMappedIndex(uint16_t in_index) const
{
    // An empty mapping is allowed, but then each index is refused here.
    if (in_index >= m_mapping.size())
    {
        TAVROTHROW_INVALID_ARG();
    }
    return m_mapping[in_index];
}

IColumn* DSIColumnsView::GetColumn(uint16_t in_index)
{
    return m_columns.GetColumn(GetMappedIndex(in_index));
}

uint16_t DSIColumnsView::GetColumnCount()
{
    return static_cast<uint16_t>(m_mapping.size());
}

void DSIColumnsView::LogColumns(Support::ILogger* in_log)
{
    TAVRO_ASSERT(in_log);
    const uint16_t count = GetColumnCount();
    for (uint16_t i = 0; i < count; ++i)
    {
        GetColumn(i)->LogColumn(in_log);
    }
}

} // namespace DSI
} // namespace Tavro
