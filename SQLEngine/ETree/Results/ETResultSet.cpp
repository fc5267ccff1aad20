/*
 * Serves the rows of a query through a forward-only cursor by passing calls on to the query's
 * relational expression. SetCursorType allocates memory and opens that expression, Move is refused
 * until this has succeeded once, and CloseCursor closes the expression before its memory is freed.
 * The column descriptions come from the algebraic query, which is deleted here only if the result
 * set owns it.
 */
#include "SQLEngine/ETree/Results/ETResultSet.h"

#include "DSI/DSIException.h"
#include "DSI/DSIResultSetColumns.h"
#include "DSI/ExecutedSQLInfo.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/MemManager/ETMemoryManager.h"
#include "SQLEngine/ETree/Statement/ETQuery.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/NumberConverter.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/Results/ETResultSet";

// The algebraic query when the result set is to own it; deleted on leaving
// the constructor unless handed over.
Support::AutoPtr<AEQuery> OwnedWhile(AEQuery* in_aeQuery, bool in_ownsAEQuery)
{
    // Stays empty when the caller keeps ownership, so leaving the constructor then deletes
    // nothing.
    return Support::AutoPtr<AEQuery>(in_ownsAEQuery ? in_aeQuery : nullptr);
}

} // namespace

ETResultSet::ETResultSet(AEQuery* in_aeQuery, bool in_ownsAEQuery, Support::SharedPtr<ETQuery> in_query)
    : m_aeQuery(in_aeQuery),
      m_ownsAEQuery(in_ownsAEQuery),
      m_query(std::move(in_query)),
      m_relationalExpr(nullptr),
      m_isOpen(false)
{
    // Covers the throws below: the destructor does not run for a constructor that fails, so an
    // owned query would otherwise leak.
    Support::AutoPtr<AEQuery> owned = OwnedWhile(in_aeQuery, in_ownsAEQuery);
    if ((nullptr == m_aeQuery) || m_query.IsNull())
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    m_columns = m_aeQuery->CreateResultSetColumns();
    m_relationalExpr = m_query->GetRelationalExpr();
    // The last step, once nothing more can fail. From here the destructor deletes the query,
    // guided by m_ownsAEQuery.
    owned.Detach();
}

ETResultSet::~ETResultSet()
{
    // The columns refer to the algebraic query's tree: they go first.
    m_columns.Attach(nullptr);
    if (m_ownsAEQuery)
    {
        delete m_aeQuery;
    }
    m_query = nullptr;
}

void ETResultSet::SetCursorType(DSI::DSICursorType)
{
    ETMemoryManager* memory = m_query->GetMemoryManager();
    // Drops memory left from an earlier opening, so a cursor can be opened again with a fresh
    // allocation.
    memory->Free();
    memory->Allocate();
    try
    {
        m_relationalExpr->Open(ETRelationalExpr::Context());
    }
    catch (...)
    {
        memory->Free();
        throw;
    }
    m_isOpen = true;
}

void ETResultSet::CloseCursor()
{
    ETMemoryManager* memory = m_query->GetMemoryManager();
    // Cleared before Close, so Move is refused afterwards even if closing throws.
    m_isOpen = false;
    try
    {
        m_relationalExpr->Close();
    }
    catch (...)
    {
        memory->Free();
        throw;
    }
    memory->Free();
}

bool ETResultSet::Move(DSI::DSIDirection in_direction, int64_t in_offset)
{
    if (!m_isOpen)
    {
        SETHROW_INVALID_OPR_IN("Move", SOURCE);
    }
    if (DSI::DSI_DIR_NEXT != in_direction)
    {
        TAVROTHROW(DSI::DSIException(Support::DIAG_GENERAL_ERROR,
                                     Support::tavro_wstring(L"ResultSetTraverseDirNotSupported"),
                                     {Support::NumberConverter::ConvertInt32ToWString(in_direction)}));
    }
    // The relation's Move tells its cache-invalidation listeners.
    return m_relationalExpr->Move(ETMoveRequest(in_direction, in_offset));
}

void ETResultSet::MarkCell(uint16_t in_column)
{
    m_relationalExpr->MarkCell(in_column);
}

DSI::DSIResultType ETResultSet::GetResultType()
{
    return DSI::RESULT_SET;
}

bool ETResultSet::HasRowCount()
{
    // The number is discarded; only whether the relation can give one matters.
    uint64_t ignored = 0;
    return GetRowCount(ignored);
}

bool ETResultSet::GetRowCount(uint64_t& out_rowCount)
{
    return m_relationalExpr->GetRowCount(out_rowCount);
}

DSI::IColumns* ETResultSet::GetSelectColumns()
{
    return m_columns.Get();
}

const DSI::ExecutedSQLInfo& ETResultSet::GetExecutedSQLInfo() const
{
    return DSI::ExecutedSQLInfo::SELECT_CURSOR;
}

} // namespace SQLEngine
} // namespace Tavro
