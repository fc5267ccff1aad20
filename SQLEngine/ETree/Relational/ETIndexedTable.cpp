#include "SQLEngine/ETree/Relational/ETIndexedTable.h"

#include "SQLEngine/ETBookmarkSource.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/Relational/ETIndexedTable.cpp";

} // namespace

ET_DEFINE_NODE_OPERATIONS(ETIndexedTable, ET_NT_RX_INDEXED_TABLE, VisitIndexedTable)

ETIndexedTable::ETIndexedTable(Support::SharedPtr<DSIExtResultSet> in_table,
                               Support::AutoPtr<ETBookmarkSource> in_source, bool in_isOuterJoinExpr)
    : ETTable(std::move(in_table), in_isOuterJoinExpr), m_bookmarkSource(std::move(in_source)), m_isSourceBound(false)
{
    if (m_bookmarkSource.IsNull())
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
}

ETIndexedTable::~ETIndexedTable() = default;

ETNode* ETIndexedTable::GetChild(size_t in_index)
{
    if (0 != in_index)
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    return m_bookmarkSource.Get();
}

void ETIndexedTable::Close()
{
    Table().SetBookmarkSource(nullptr);
    TAVRO_ASSERT(!m_bookmarkSource.IsNull());
    m_bookmarkSource->Close();
    m_isSourceBound = false;
    ETTable::Close();
}

void ETIndexedTable::Open(const Context& in_context)
{
    if (DSI::DSI_FORWARD_ONLY != in_context.m_cursorType)
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    ETTable::Open(Context());
}

bool ETIndexedTable::GetRowCount(uint64_t&)
{
    return false;
}

bool ETIndexedTable::DoMove(const ETMoveRequest& in_request)
{
    TAVRO_ASSERT(!m_deiTable.IsNull());
    if (DSI::DSI_DIR_NEXT != in_request.m_direction)
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    if (!m_isSourceBound)
    {
        m_bookmarkSource->Open();
        Table().SetBookmarkSource(m_bookmarkSource.Get());
        m_isSourceBound = true;
    }
    return ETTable::DoMove(in_request);
}

} // namespace SQLEngine
} // namespace Tavro
