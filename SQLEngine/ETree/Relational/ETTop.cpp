#include "SQLEngine/ETree/Relational/ETTop.h"

#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/TypedDataWrapper/SqlData.h"

#include <sqlext.h>

#include <array>
#include <charconv>
#include <cstring>
#include <string>
#include <utility>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/Relational/ETTop.cpp";

// Window positions with room for a relative offset past either end.
__extension__ typedef __int128 Position;

// 2^64 as a double: every double below it converts to 64 bits unsigned.
constexpr double TWO_TO_THE_64 = 18446744073709551616.0;

// The bound's value, read into the request; false for NULL. Any error of the
// expression is replaced by the TOP error of in_error with the caught
// diagnostic as its parameter.
bool ReadBound(ETValueExpr& in_expr, ETDataRequest& io_request, SESqlErrorType in_error)
{
    Support::SqlData* const data = io_request.GetSqlData();
    data->SetNull(false);
    try
    {
        in_expr.RetrieveData(io_request);
    }
    catch (const Support::ErrorException&)
    {
        SETHROW(in_error, Support::ErrorException::GetCurrentExceptionLocalizableDiagnostic());
    }
    return !data->IsNull();
}

// A BIGINT bound as a row count: NULL and negative values are refused (a
// negative one would read as a huge count).
uint64_t ReadCount(ETValueExpr& in_expr, ETDataRequest& io_request)
{
    if (!ReadBound(in_expr, io_request, SE_ERR_INVALID_VALUE_FOR_TOP))
    {
        SETHROW(SE_ERR_INVALID_VALUE_FOR_TOP, "NULL");
    }
    int64_t value = 0;
    std::memcpy(&value, io_request.GetSqlData()->GetBuffer(), sizeof(value));
    if (value < 0)
    {
        SETHROW(SE_ERR_INVALID_VALUE_FOR_TOP, std::to_string(value));
    }
    return static_cast<uint64_t>(value);
}

std::string TextOf(double in_value)
{
    std::array<char, 32> text{};
    const std::to_chars_result written = std::to_chars(text.data(), text.data() + text.size(), in_value);
    return std::string(text.data(), written.ptr);
}

} // namespace

ET_DEFINE_NODE_OPERATIONS(ETTop, ET_NT_RX_TOP, VisitTop)

ETTop::ETTop(DSI::IStatement& in_statement, Support::AutoPtr<ETRelationalExpr> in_operand,
             Support::SharedPtr<ETValueExpr> in_count, bool in_isPercent)
    : ETUnaryRelationalExpr(std::move(in_operand)),
      m_statement(in_statement),
      m_countExpr(std::move(in_count)),
      m_isPercent(in_isPercent),
      m_countRequest(in_isPercent ? SQL_DOUBLE : SQL_BIGINT, false),
      m_skipRequest(SQL_BIGINT, false),
      m_currentRow(0),
      m_skip(0),
      m_limit(0),
      m_percent(0)
{
    if (m_countExpr.IsNull())
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
}

ETTop::ETTop(DSI::IStatement& in_statement, Support::AutoPtr<ETRelationalExpr> in_operand,
             Support::SharedPtr<ETValueExpr> in_skip, Support::SharedPtr<ETValueExpr> in_count)
    : ETTop(in_statement, std::move(in_operand), std::move(in_count), false)
{
    m_skipExpr = std::move(in_skip);
    if (m_skipExpr.IsNull())
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
}

ETTop::~ETTop() = default;

void ETTop::Open(const Context& in_context)
{
    m_currentRow = 0;
    if (!m_skipExpr.IsNull())
    {
        m_skipExpr->Open();
    }
    m_countExpr->Open();
    if (m_isPercent)
    {
        EvaluatePercentage(in_context);
    }
    else
    {
        EvaluateCount(in_context);
    }
}

void ETTop::EvaluatePercentage(const Context& in_context)
{
    if (!ReadBound(*m_countExpr, m_countRequest, SE_ERR_INVALID_VALUE_FOR_TOP_PERCENT))
    {
        SETHROW(SE_ERR_INVALID_VALUE_FOR_TOP_PERCENT, "NULL");
    }
    std::memcpy(&m_percent, m_countRequest.GetSqlData()->GetBuffer(), sizeof(m_percent));
    // Written so that NaN is refused too.
    if (!((0 <= m_percent) && (m_percent <= 100)))
    {
        SETHROW(SE_ERR_INVALID_VALUE_FOR_TOP_PERCENT, TextOf(m_percent));
    }
    m_skip = 0;
    // Many operands (a sort above all) learn their size only when opened, and
    // the window is not known before the size is: no row limit.
    m_operand->Open(Context(in_context.m_cursorType, 0, false));
    m_limit = ComputePercentageRowCount();
}

void ETTop::EvaluateCount(const Context& in_context)
{
    m_limit = ReadCount(*m_countExpr, m_countRequest);
    m_skip = m_skipExpr.IsNull() ? 0 : ReadCount(*m_skipExpr, m_skipRequest);
    uint64_t rowLimit = GetEnd();
    if (in_context.m_hasRowLimit && (in_context.m_rowLimit < rowLimit))
    {
        rowLimit = in_context.m_rowLimit;
    }
    m_operand->Open(Context(in_context.m_cursorType, rowLimit, true));
}

uint64_t ETTop::ComputePercentageRowCount()
{
    uint64_t count = 0;
    if (!m_operand->GetRowCount(count))
    {
        SETHROW(SE_ERR_TOP_PERCENT_CANT_GET_ROWCOUNT);
    }
    const double rows = static_cast<double>(count) * m_percent / 100;
    return (rows >= TWO_TO_THE_64) ? UINT64_MAX : static_cast<uint64_t>(rows);
}

uint64_t ETTop::GetEnd() const
{
    return (m_limit > UINT64_MAX - m_skip) ? UINT64_MAX : m_skip + m_limit;
}

void ETTop::Reset()
{
    m_operand->Reset();
    m_countExpr->Reset();
    if (!m_skipExpr.IsNull())
    {
        m_skipExpr->Reset();
    }
    m_currentRow = 0;
}

void ETTop::Close()
{
    m_operand->Close();
    m_countExpr->Close();
    if (!m_skipExpr.IsNull())
    {
        m_skipExpr->Close();
    }
}

bool ETTop::IsOpen()
{
    return m_operand->IsOpen() && m_countExpr->IsOpen() && (m_skipExpr.IsNull() || m_skipExpr->IsOpen());
}

bool ETTop::MoveOperand(const ETMoveRequest& in_request)
{
    return m_operand->Move(in_request);
}

bool ETTop::DoMove(const ETMoveRequest& in_request)
{
    const ETMoveRequest next(DSI::DSI_DIR_NEXT, 1);
    switch (in_request.m_direction)
    {
        case DSI::DSI_DIR_FIRST:
        {
            if ((0 == m_limit) || !MoveOperand(in_request))
            {
                return false;
            }
            m_currentRow = 1;
            return true;
        }
        case DSI::DSI_DIR_NEXT:
        {
            while (m_currentRow < m_skip)
            {
                if (!MoveOperand(next))
                {
                    return false;
                }
                ++m_currentRow;
            }
            if ((m_currentRow >= GetEnd()) || !MoveOperand(next))
            {
                return false;
            }
            ++m_currentRow;
            return true;
        }
        case DSI::DSI_DIR_PRIOR:
        {
            // Also false before the first row, where there is nothing prior.
            if ((0 == m_currentRow) || (m_currentRow - 1 <= m_skip) || !MoveOperand(in_request))
            {
                return false;
            }
            --m_currentRow;
            return true;
        }
        case DSI::DSI_DIR_ABSOLUTE:
        case DSI::DSI_DIR_RELATIVE:
        {
            const Position target = (DSI::DSI_DIR_ABSOLUTE == in_request.m_direction)
                                        ? static_cast<Position>(in_request.m_offset)
                                        : static_cast<Position>(m_currentRow) + in_request.m_offset;
            if ((target <= static_cast<Position>(m_skip)) || (target > static_cast<Position>(GetEnd())) ||
                !MoveOperand(in_request))
            {
                return false;
            }
            m_currentRow = static_cast<uint64_t>(target);
            return true;
        }
        default:
            // Last (the window's end is not the operand's) and unknown
            // directions.
            SETHROW_INVALID_ARG_IN(SOURCE);
    }
}

bool ETTop::GetRowCount(uint64_t& out_rowCount)
{
    uint64_t count = 0;
    if (!m_operand->GetRowCount(count))
    {
        return false;
    }
    if (count < GetEnd())
    {
        out_rowCount = (count > m_skip) ? (count - m_skip) : 0;
    }
    else
    {
        out_rowCount = m_limit;
    }
    return true;
}

DSI::IColumn* ETTop::GetColumn(uint16_t in_column)
{
    return m_operand->GetColumn(in_column);
}

uint16_t ETTop::GetColumnCount()
{
    return m_operand->GetColumnCount();
}

bool ETTop::RetrieveData(uint16_t in_column, ETDataRequest& io_request)
{
    return m_operand->RetrieveData(in_column, io_request);
}

bool ETTop::MarkCell(uint16_t in_column)
{
    return m_operand->MarkCell(in_column);
}

bool ETTop::IsOffsetSupported()
{
    return m_operand->IsOffsetSupported();
}

} // namespace SQLEngine
} // namespace Tavro
