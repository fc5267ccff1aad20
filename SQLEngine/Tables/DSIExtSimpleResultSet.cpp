/*
 * Runs a forward-only cursor over a driver's rows. Move goes row by row through MoveToNextRow or,
 * while a bookmark source is set, to the rows whose bookmarks that source yields. The row number
 * is -1 before the first row, and both Reset and CloseCursor put it back there, but only
 * CloseCursor also drops the source.
 */
#include "SQLEngine/DSIExtSimpleResultSet.h"

#include "DSI/DSIException.h"
#include "SQLEngine/DSIExtBookmarkSource.h"
#include "SQLEngine/DSIExtIndex.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/NumberConverter.h"

#include <algorithm>

namespace Tavro {
namespace SQLEngine {

namespace {

// Columns a result usually has: the marks of their data take one block.
constexpr size_t USUAL_COLUMN_COUNT = 16;

[[noreturn]] void ThrowGeneralError(const wchar_t* in_key, int32_t in_value)
{
    TAVROTHROW(DSI::DSIException(Support::DIAG_GENERAL_ERROR, Support::tavro_wstring(in_key),
                                 {Support::NumberConverter::ConvertInt32ToWString(in_value)}));
}

} // namespace

namespace Impl {

void CheckForwardOnly(DSI::DSICursorType in_cursorType)
{
    if (DSI::DSI_FORWARD_ONLY != in_cursorType)
    {
        ThrowGeneralError(L"CursorTypeNotSupported", in_cursorType);
    }
}

} // namespace Impl

// Simple result set ------------------------------------------------------------------------------------

DSIExtSimpleResultSet::DSIExtSimpleResultSet() : m_currentRow(-1), m_indexes(false), m_bookmarkSource(nullptr) {}

DSIExtSimpleResultSet::~DSIExtSimpleResultSet() = default;

void DSIExtSimpleResultSet::CloseCursor()
{
    m_currentRow = -1;
    m_bookmarkSource = nullptr;
    DoCloseCursor();
}

void DSIExtSimpleResultSet::SetDataNeeded(uint16_t in_column, bool in_dataNeeded)
{
    if (in_column >= m_dataNeeded.size())
    {
        // The columns are marked one by one from the first: room for a
        // usual row at once instead of a block for every new column. A wider
        // row grows as the vector grows, by doubling.
        if (m_dataNeeded.empty())
        {
            // Marking column 0 first reserves 16 entries; marking column 20 first reserves 21.
            m_dataNeeded.reserve(std::max<size_t>(static_cast<size_t>(in_column) + 1, USUAL_COLUMN_COUNT));
        }
        // Columns skipped over are filled with 0, not needed: marking column 3 first gives four
        // entries, with 0 to 2 unmarked.
        m_dataNeeded.resize(static_cast<size_t>(in_column) + 1, 0);
    }
    m_dataNeeded[in_column] = in_dataNeeded ? 1 : 0;
}

bool DSIExtSimpleResultSet::GetDataNeeded(uint16_t in_column)
{
    // A column that was never marked lies past the end and counts as not needed.
    return (in_column < m_dataNeeded.size()) && (0 != m_dataNeeded[in_column]);
}

void DSIExtSimpleResultSet::MarkCell(uint16_t) {}

void DSIExtSimpleResultSet::SetCursorType(DSI::DSICursorType in_cursorType)
{
    Impl::CheckForwardOnly(in_cursorType);
}

bool DSIExtSimpleResultSet::Move(DSI::DSIDirection in_direction, int64_t)
{
    if (DSI::DSI_DIR_NEXT != in_direction)
    {
        ThrowGeneralError(L"ResultSetTraverseDirNotSupported", in_direction);
    }
    // Counted before the move, so a failed move counts too: after three rows (0 to 2) the call
    // that returns false leaves 3.
    ++m_currentRow;
    if (nullptr == m_bookmarkSource)
    {
        return MoveToNextRow();
    }
    while (m_bookmarkSource->MoveNext())
    {
        // A bookmark that GotoBookmark cannot reach is passed over without changing the row
        // number.
        if (GotoBookmark(m_bookmarkSource->GetBookmark()))
        {
            return true;
        }
    }
    return false;
}

const IIndexMetadataList& DSIExtSimpleResultSet::GetIndexes() const
{
    return m_indexes;
}

Support::AutoPtr<DSIExtIndex> DSIExtSimpleResultSet::OpenIndex(const IUseableIndexMetadata*, bool, bool)
{
    // AddIndex only lists metadata; a subclass that lists an index has to open it itself.
    SETHROW_INVALID_OPR("OpenIndex");
}

void DSIExtSimpleResultSet::Reset()
{
    // With a source, the bookmarks decide the position, so the source is rewound and the driver's
    // rows are not.
    if (nullptr != m_bookmarkSource)
    {
        m_bookmarkSource->Reset();
    }
    else
    {
        MoveToBeforeFirstRow();
    }
    m_currentRow = -1;
}

void DSIExtSimpleResultSet::SetBookmarkSource(DSIExtBookmarkSource* in_source)
{
    // Null is accepted and returns Move to row-by-row reading. The source is not deleted here, so
    // it must live until it is replaced or the cursor is closed. The row number is left as it was.
    if ((nullptr != in_source) && (0 == GetBookmarkSize()))
    {
        SETHROW_INVALID_OPR("SetBookmarkSource");
    }
    m_bookmarkSource = in_source;
}

void DSIExtSimpleResultSet::AddIndex(Support::AutoPtr<IIndexMetadata> in_index)
{
    m_indexes.AddIndexMetadata(std::move(in_index));
}

} // namespace SQLEngine
} // namespace Tavro
