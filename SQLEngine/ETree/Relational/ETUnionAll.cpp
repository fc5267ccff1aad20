#include "SQLEngine/ETree/Relational/ETUnionAll.h"

#include "DSI/IBookmarkable.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/Relational/ETUnionAll.cpp";

// The largest operand bookmark that still leaves room for the operand byte.
constexpr uint32_t LARGEST_OPERAND_BOOKMARK = 65533;
constexpr uint32_t REFUSED_BOOKMARK_SIZE = 65535;

constexpr unsigned char FROM_LEFT = 1;
constexpr unsigned char FROM_RIGHT = 0;

} // namespace

ET_DEFINE_NODE_OPERATIONS(ETUnionAll, ET_NT_RX_UNION_ALL, VisitUnionAll)

ETUnionAll::ETUnionAll(Support::AutoPtr<ETRelationalExpr> in_left, Support::AutoPtr<ETRelationalExpr> in_right,
                       Support::AutoPtr<DSI::IColumns> in_columns)
    : ETBinaryRelationalExpr(std::move(in_left), std::move(in_right)),
      m_columns(std::move(in_columns)),
      m_currentOperand(m_leftOperand.Get()),
      m_bookmarkSize(ComputeBookmarkSize(m_leftOperand->GetBookmarkSize(), m_rightOperand->GetBookmarkSize()))
{
    if (m_columns.IsNull() || (m_columns->GetColumnCount() != m_leftOperand->GetColumnCount()) ||
        (m_columns->GetColumnCount() != m_rightOperand->GetColumnCount()))
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
}

ETUnionAll::~ETUnionAll() = default;

uint16_t ETUnionAll::ComputeBookmarkSize(uint32_t in_leftSize, uint32_t in_rightSize)
{
    if ((REFUSED_BOOKMARK_SIZE == in_leftSize) || (REFUSED_BOOKMARK_SIZE == in_rightSize))
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    if ((DSI::BOOKMARK_NOT_SUPPORTED == in_leftSize) || (DSI::BOOKMARK_NOT_SUPPORTED == in_rightSize))
    {
        return DSI::BOOKMARK_NOT_SUPPORTED;
    }
    const uint32_t larger = std::max(in_leftSize, in_rightSize);
    return (larger > LARGEST_OPERAND_BOOKMARK) ? static_cast<uint16_t>(DSI::BOOKMARK_NOT_SUPPORTED)
                                                : static_cast<uint16_t>(larger + 1);
}

void ETUnionAll::Open(const Context& in_context)
{
    m_leftOperand->Open(in_context);
    m_rightOperand->Open(in_context);
    m_currentOperand = m_leftOperand.Get();
}

void ETUnionAll::Reset()
{
    m_leftOperand->Reset();
    m_rightOperand->Reset();
    m_currentOperand = m_leftOperand.Get();
}

void ETUnionAll::Close()
{
    m_leftOperand->Close();
    m_rightOperand->Close();
    m_currentOperand = m_leftOperand.Get();
}

bool ETUnionAll::IsOpen()
{
    return m_leftOperand->IsOpen() && m_rightOperand->IsOpen();
}

bool ETUnionAll::DoMove(const ETMoveRequest& in_request)
{
    if (m_currentOperand->Move(in_request))
    {
        return true;
    }
    if (m_currentOperand != m_leftOperand.Get())
    {
        return false;
    }
    m_currentOperand = m_rightOperand.Get();
    return m_currentOperand->Move(in_request);
}

bool ETUnionAll::RetrieveData(uint16_t in_column, ETDataRequest& io_request)
{
    return m_currentOperand->RetrieveData(in_column, io_request);
}

bool ETUnionAll::MarkCell(uint16_t in_column)
{
    return m_currentOperand->MarkCell(in_column);
}

DSI::IColumn* ETUnionAll::GetColumn(uint16_t in_column)
{
    return m_columns->GetColumn(in_column);
}

DSI::IColumns* ETUnionAll::GetColumns()
{
    return m_columns.Get();
}

uint16_t ETUnionAll::GetColumnCount()
{
    TAVRO_ASSERT(GetLeftOperand()->GetColumnCount() == GetRightOperand()->GetColumnCount());
    return m_currentOperand->GetColumnCount();
}

bool ETUnionAll::GetDataNeeded(uint16_t in_column)
{
    TAVRO_ASSERT(GetLeftOperand()->GetDataNeeded(in_column) == GetRightOperand()->GetDataNeeded(in_column));
    return m_currentOperand->GetDataNeeded(in_column);
}

bool ETUnionAll::GetRowCount(uint64_t& out_rowCount)
{
    uint64_t left = 0;
    uint64_t right = 0;
    if (!m_leftOperand->GetRowCount(left) || !m_rightOperand->GetRowCount(right) || (right > UINT64_MAX - left))
    {
        return false;
    }
    out_rowCount = left + right;
    return true;
}

bool ETUnionAll::IsOffsetSupported()
{
    return m_leftOperand->IsOffsetSupported() && m_rightOperand->IsOffsetSupported();
}

void ETUnionAll::DisableCacheSelectivelyInSubtree()
{
    m_leftOperand->DisableCacheSelectivelyInSubtree();
    m_rightOperand->DisableCacheSelectivelyInSubtree();
    m_bookmarkSize = ComputeBookmarkSize(m_leftOperand->GetBookmarkSize(), m_rightOperand->GetBookmarkSize());
}

uint32_t ETUnionAll::GetBookmarkSize()
{
    return m_bookmarkSize;
}

void ETUnionAll::GetBookmark(unsigned char* out_bookmark)
{
    TAVRO_ASSERT(DSI::BOOKMARK_NOT_SUPPORTED != m_bookmarkSize);
    // The padding is zeroed so that equal rows give equal bookmarks.
    std::memset(out_bookmark, 0, m_bookmarkSize);
    m_currentOperand->GetBookmark(out_bookmark);
    out_bookmark[m_bookmarkSize - 1] = (m_currentOperand == m_leftOperand.Get()) ? FROM_LEFT : FROM_RIGHT;
}

bool ETUnionAll::GotoBookmark(const unsigned char* in_bookmark)
{
    TAVRO_ASSERT(DSI::BOOKMARK_NOT_SUPPORTED != m_bookmarkSize);
    ETRelationalExpr* const operand =
        (FROM_RIGHT != in_bookmark[m_bookmarkSize - 1]) ? m_leftOperand.Get() : m_rightOperand.Get();
    if (!operand->GotoBookmark(in_bookmark))
    {
        return false;
    }
    m_currentOperand = operand;
    return true;
}

} // namespace SQLEngine
} // namespace Tavro
