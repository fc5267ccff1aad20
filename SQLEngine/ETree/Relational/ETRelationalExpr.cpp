/*
 * Holds what relational nodes share. Move and BulkFetch wrap the DoMove and DoBulkFetch of the
 * derived class and afterwards tell the registered listeners that what they cached is stale. The
 * type questions answer no by default and the matching accessors throw, so a derived class that
 * overrides one has to override the other. The remaining methods spread a setting through the tree
 * below a node.
 */
#include "SQLEngine/ETree/ETRelationalExpr.h"

#include "SQLEngine/ETree/ETCacheInvalidationListener.h"
#include "SQLEngine/ETree/ETTreeWalker.h"
#include "Support/Tavro.h"

#include <algorithm>
#include <iterator>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/Relational/ETRelationalExpr.cpp";

} // namespace

// Closes the expression at the end of a scope, on an exception as well. It takes an expression
// that is already open and must not outlive it.
ETRelationalExpr::Closer::Closer(ETRelationalExpr& in_relationalExpr) : m_relationalExpr(in_relationalExpr)
{
    TAVRO_ASSERT(in_relationalExpr.IsOpen());
}

ETRelationalExpr::Closer::~Closer()
{
    m_relationalExpr.Close();
}

ETRelationalExpr::ETRelationalExpr() : m_canReopenAfterClose(false) {}

ETRelationalExpr::~ETRelationalExpr() = default;

bool ETRelationalExpr::IsRelationalExpr() const
{
    return true;
}

void ETRelationalExpr::DisableCacheSelectivelyInSubtree()
{
    // The base version changes nothing in the node itself; it hands the call to the relational
    // children. A child of another kind ends the descent, so a relation nested below a value node
    // is not reached from here.
    for (size_t i = 0, count = GetChildCount(); i < count; ++i)
    {
        ETNode* const child = GetChild(i);
        if (child->IsRelationalExpr())
        {
            static_cast<ETRelationalExpr*>(child)->DisableCacheSelectivelyInSubtree();
        }
    }
}

void ETRelationalExpr::ExpectBookmarkJumpsInSubtree()
{
    for (size_t i = 0, count = GetChildCount(); i < count; ++i)
    {
        ETNode* const child = GetChild(i);
        if (child->IsRelationalExpr())
        {
            static_cast<ETRelationalExpr*>(child)->ExpectBookmarkJumpsInSubtree();
        }
    }
}

bool IsETJoinNodeType(ETNodeType in_nodeType)
{
    // These are the numeric values of the join node types, so the list has to follow any
    // renumbering and any new join. The comparison is made in 8 bits and relies on the values
    // staying below 256: 301 would be taken for 45.
    static const uint8_t joinTypes[] = {45, 47, 50, 53, 54, 56, 59, 63};
    return std::find(std::begin(joinTypes), std::end(joinTypes), static_cast<uint8_t>(in_nodeType)) !=
           std::end(joinTypes);
}

bool ETRelationalExpr::IsJoinExpr() const
{
    return false;
}

bool ETRelationalExpr::IsUpdatableRelationalExpr() const
{
    return false;
}

ETTable* ETRelationalExpr::GetAsTable()
{
    // The throw stands in for a return value; ask the matching Is method before calling.
    SETHROW_INVALID_OPR_IN(__func__, SOURCE);
}

ETUpdatableRelationalExpr* ETRelationalExpr::GetAsUpdatableRelationalExpr()
{
    SETHROW_INVALID_OPR_IN(__func__, SOURCE);
}

ETJoin* ETRelationalExpr::GetAsJoin()
{
    SETHROW_INVALID_OPR_IN(__func__, SOURCE);
}

DSI::IColumn* ETRelationalExpr::GetColumn(uint16_t)
{
    SETHROW_INVALID_OPR_IN(__func__, SOURCE);
}

DSI::IColumns* ETRelationalExpr::GetColumns()
{
    SETHROW_INVALID_OPR_IN(__func__, SOURCE);
}

bool ETRelationalExpr::GetDataNeeded(uint16_t)
{
    return true;
}

void ETRelationalExpr::SetCanReopenAfterClose()
{
    // A flag already set comes from an earlier walk that started here or above and covered this
    // subtree too.
    if (m_canReopenAfterClose)
    {
        return;
    }
    for (ETTreeWalker walker(this); walker.HasMore();)
    {
        // Unlike the two descents above, the walk also goes on through nodes that are not
        // relational, skipping over them without marking them.
        ETNode* const node = walker.GetNext();
        if (node->IsRelationalExpr())
        {
            static_cast<ETRelationalExpr*>(node)->m_canReopenAfterClose = true;
        }
    }
}

bool ETRelationalExpr::Move(const ETMoveRequest& in_request)
{
    // The listeners are told after the move, also when it found no row, because the old row is
    // left either way. If DoMove throws they are not told.
    const bool onRow = DoMove(in_request);
    if (!m_cacheInvalidationListeners.empty())
    {
        NotifyCacheInvalidationListeners();
    }
    return onRow;
}

bool ETRelationalExpr::IsBulkFetchSupported(std::set<uint32_t>&)
{
    return false;
}

uint64_t ETRelationalExpr::DoBulkFetch(uint64_t, const std::vector<DSI::IBulkProcessor*>&)
{
    // Reached when a class claims bulk fetch support without overriding this method, or when a
    // caller did not ask first.
    SETHROW_INVALID_OPR_IN("BulkFetch", SOURCE);
}

uint64_t ETRelationalExpr::BulkFetch(uint64_t in_rowCount, const std::vector<DSI::IBulkProcessor*>& in_processors)
{
    const uint64_t delivered = DoBulkFetch(in_rowCount, in_processors);
    if (!m_cacheInvalidationListeners.empty())
    {
        NotifyCacheInvalidationListeners();
    }
    return delivered;
}

void ETRelationalExpr::RegisterCacheInvalidationListener(ETCacheInvalidationListener* in_listener)
{
    if (nullptr == in_listener)
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    // A listener registered twice is kept and told once. The pointer is stored as given, so the
    // listener has to live as long as this expression moves.
    if (m_cacheInvalidationListeners.end() ==
        std::find(m_cacheInvalidationListeners.begin(), m_cacheInvalidationListeners.end(), in_listener))
    {
        m_cacheInvalidationListeners.push_back(in_listener);
    }
}

void ETRelationalExpr::NotifyCacheInvalidationListeners()
{
    for (auto it = m_cacheInvalidationListeners.begin(); it != m_cacheInvalidationListeners.end(); ++it)
    {
        TAVRO_ASSERT(*it);
        (*it)->SetInvalidated(true);
    }
}

} // namespace SQLEngine
} // namespace Tavro
