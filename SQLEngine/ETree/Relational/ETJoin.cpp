#include "SQLEngine/ETree/Relational/ETJoin.h"

#include "DSI/IBookmarkable.h"
#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/Relational/ETJoin.cpp";

} // namespace

ETJoin::ETJoin(Support::AutoPtr<ETRelationalExpr> in_left, Support::AutoPtr<ETRelationalExpr> in_right)
    : ETBinaryRelationalExpr(std::move(in_left), std::move(in_right)),
      m_leftColumnCount(m_leftOperand->GetColumnCount()),
      m_bookmarkSizesCached(false),
      m_leftBookmarkSize(0),
      m_rightBookmarkSize(0)
{
}

ETJoin::~ETJoin() = default;

uint16_t ETJoin::GetColumnCount()
{
    return static_cast<uint16_t>(m_leftColumnCount + m_rightOperand->GetColumnCount());
}

DSI::IColumn* ETJoin::GetColumn(uint16_t in_column)
{
    return (in_column < m_leftColumnCount) ? m_leftOperand->GetColumn(in_column)
                                           : m_rightOperand->GetColumn(static_cast<uint16_t>(in_column - m_leftColumnCount));
}

bool ETJoin::GetDataNeeded(uint16_t in_column)
{
    if (in_column < m_leftColumnCount)
    {
        return m_leftOperand->GetDataNeeded(in_column);
    }
    if (in_column < GetColumnCount())
    {
        return m_rightOperand->GetDataNeeded(static_cast<uint16_t>(in_column - m_leftColumnCount));
    }
    SETHROW_INVALID_ARG_IN(SOURCE);
}

bool ETJoin::IsOffsetSupported()
{
    return m_leftOperand->IsOffsetSupported() && m_rightOperand->IsOffsetSupported();
}

void ETJoin::DisableCacheSelectivelyInSubtree()
{
    m_leftOperand->DisableCacheSelectivelyInSubtree();
}

void ETJoin::OpenOperands(const Context& in_context)
{
    const Context unlimited(in_context.m_cursorType, 0, false);
    m_leftOperand->Open(unlimited);
    m_rightOperand->Open(unlimited);
}

void ETJoin::CloseOperands()
{
    m_leftOperand->Close();
    m_rightOperand->Close();
}

bool ETJoin::AreOperandsOpen()
{
    return m_leftOperand->IsOpen() && m_rightOperand->IsOpen();
}

bool ETJoin::RetrieveData(uint16_t in_column, ETDataRequest& io_request)
{
    return (in_column < m_leftColumnCount)
               ? m_leftOperand->RetrieveData(in_column, io_request)
               : m_rightOperand->RetrieveData(static_cast<uint16_t>(in_column - m_leftColumnCount), io_request);
}

bool ETJoin::MarkCell(uint16_t in_column)
{
    return (in_column < m_leftColumnCount) ? m_leftOperand->MarkCell(in_column)
                                           : m_rightOperand->MarkCell(static_cast<uint16_t>(in_column - m_leftColumnCount));
}

bool ETJoin::GetRowCount(uint64_t&)
{
    return false;
}

uint32_t ETJoin::GetBookmarkSize()
{
    if (!m_bookmarkSizesCached)
    {
        m_leftBookmarkSize = m_leftOperand->GetBookmarkSize();
        m_rightBookmarkSize = m_rightOperand->GetBookmarkSize();
        m_bookmarkSizesCached = true;
    }
    if ((DSI::BOOKMARK_NOT_SUPPORTED == m_leftBookmarkSize) || (DSI::BOOKMARK_NOT_SUPPORTED == m_rightBookmarkSize))
    {
        return DSI::BOOKMARK_NOT_SUPPORTED;
    }
    return m_leftBookmarkSize + m_rightBookmarkSize;
}

void ETJoin::AssertBookmarksSupported()
{
    TAVRO_ASSERT(m_bookmarkSizesCached);
    TAVRO_ASSERT(DSI::BOOKMARK_NOT_SUPPORTED != this->GetBookmarkSize());
}

void ETJoin::GetBookmark(unsigned char* out_bookmark)
{
    AssertBookmarksSupported();
    m_leftOperand->GetBookmark(out_bookmark);
    m_rightOperand->GetBookmark(out_bookmark + m_leftBookmarkSize);
}

const unsigned char* ETJoin::RightPartOf(const unsigned char* in_bookmark) const
{
    return in_bookmark + m_leftBookmarkSize;
}

bool ETJoin::GotoBookmark(const unsigned char* in_bookmark)
{
    AssertBookmarksSupported();
    if (!m_leftOperand->GotoBookmark(in_bookmark))
    {
        return false;
    }
    return m_rightOperand->GotoBookmark(RightPartOf(in_bookmark));
}

bool ETJoin::GotoBookmarkOfPair(const unsigned char* in_bookmark, ETJoinCondition& io_condition,
                                bool& out_isRightRowValid)
{
    AssertBookmarksSupported();
    const bool isPositioned =
        m_leftOperand->GotoBookmark(in_bookmark) && m_rightOperand->GotoBookmark(RightPartOf(in_bookmark));
    out_isRightRowValid = io_condition.IsTrue();
    return isPositioned;
}

ETJoinCondition::ETJoinCondition(Support::AutoPtr<ETBooleanExpr> in_condition) : m_condition(std::move(in_condition))
{
    if (m_condition.IsNull())
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
}

ETJoinCondition::~ETJoinCondition() = default;

bool RetrieveNull(ETDataRequest& io_request)
{
    io_request.GetSqlData()->SetNull(true);
    return false;
}

} // namespace SQLEngine
} // namespace Tavro
