/*
 * Computes a select list over the rows of an input relation. Moves, row counts and offset support
 * are answered by the left operand, the input, while values, cell marks and the column count come
 * from the right operand, the value list. Column descriptions are read from a separate list held
 * as a plain pointer, so that list must outlive the node and number its columns as the value list
 * does. An arithmetic overflow raised while a value is read is thrown again with the column's
 * label.
 */
#include "SQLEngine/ETree/Relational/ETProject.h"

#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/SESqlEngineException.h"
#include "SQLEngine/SESqlError.h"
#include "Support/Tavro.h"

#include <utility>
#include <vector>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/Relational/ETProject.cpp";

// Told by message key, since one exception class carries many errors. The error thrown below is a
// different one, so an overflow already given its column passes through unchanged.
bool IsUnplacedOverflow(const SESqlErrorException& in_error)
{
    return in_error.GetMessageKeyOrText() == SESqlError(SE_ERR_ARITHMETIC_OVERFLOW_ERROR).GetMsgKey();
}

// The overflow of a selected value names the column as the select list
// labels it, so that the user sees which expression left its type; its
// precision, scale and exact digits stay as they were raised.
[[noreturn]] void ThrowOverflowInColumn(const SESqlErrorException& in_overflow, DSI::IColumn& in_column)
{
    const std::vector<Support::LocalizableString>& raised =
        in_overflow.GetLocalizableDiagnostic().GetMessageParameters();
    // The three parameters are precision, scale and digits, in the order in which they are passed
    // on below.
    TAVRO_ASSERT(3 == raised.size());
    Support::tavro_wstring label;
    in_column.GetLabel(label);
    SETHROW(SE_ERR_ARITHMETIC_OVERFLOW_IN_COLUMN, label, raised.at(0), raised.at(1), raised.at(2));
}

} // namespace

ET_DEFINE_NODE_OPERATIONS(ETProject, ET_NT_RX_PROJECT, VisitProject)

ETProject::ETProject(Support::AutoPtr<ETRelationalExpr> in_input, Support::AutoPtr<ETValueList> in_projectList,
                     AEValueList* in_aeProjectList)
    : ETBinaryLeftRelationalExpr(std::move(in_input), std::move(in_projectList)), m_aeProjectList(in_aeProjectList)
{
    if (nullptr == m_aeProjectList)
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
}

ETProject::~ETProject() = default;

void ETProject::Open(const Context& in_context)
{
    // The value list is opened before the input, and Close takes the reverse order.
    m_rightOperand->Open();
    m_leftOperand->Open(in_context);
}

void ETProject::Close()
{
    m_leftOperand->Close();
    m_rightOperand->Close();
}

void ETProject::Reset()
{
    m_rightOperand->Reset();
    m_leftOperand->Reset();
}

bool ETProject::IsOpen()
{
    return m_leftOperand->IsOpen();
}

bool ETProject::DoMove(const ETMoveRequest& in_request)
{
    return m_leftOperand->Move(in_request);
}

bool ETProject::RetrieveData(uint16_t in_column, ETDataRequest& io_request)
{
    try
    {
        return m_rightOperand->RetrieveData(in_column, io_request);
    }
    catch (const SESqlErrorException& e)
    {
        if (!IsUnplacedOverflow(e))
        {
            // The bare throw passes the caught exception on as it is.
            throw;
        }
        ThrowOverflowInColumn(e, *GetColumn(in_column));
    }
}

bool ETProject::MarkCell(uint16_t in_column)
{
    return m_rightOperand->MarkCell(in_column);
}

uint16_t ETProject::GetColumnCount()
{
    const size_t count = m_rightOperand->GetChildCount();
    // The strict bound allows at most 65534 columns, so the cast loses nothing.
    TAVRO_ASSERT(count < UINT16_MAX);
    return static_cast<uint16_t>(count);
}

DSI::IColumn* ETProject::GetColumn(uint16_t in_column)
{
    return m_aeProjectList->GetChild(in_column);
}

bool ETProject::GetDataNeeded(uint16_t)
{
    return true;
}

bool ETProject::GetRowCount(uint64_t& out_rowCount)
{
    return m_leftOperand->GetRowCount(out_rowCount);
}

bool ETProject::IsOffsetSupported()
{
    return m_leftOperand->IsOffsetSupported();
}

} // namespace SQLEngine
} // namespace Tavro
