/*
 * Gives nodes with two relational operands a joined view of their columns: the left operand's
 * first, then the right's. With 3 left and 2 right columns, index 4 means column 1 of the right.
 * Access to either operand goes through a check that throws when it is absent.
 */
#include "SQLEngine/AETree/Relational/AEBinaryRelationalExpr.h"

#include "SQLEngine/AEBuilder/AEInvalidAetException.h"
#include "SQLEngine/AEBuilder/AEQColumnName.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Value/AEColumn.h"

namespace Tavro {
namespace SQLEngine {

namespace {

AERelationalExpr& Present(AERelationalExpr* in_operand)
{
    if (nullptr == in_operand)
    {
        AETHROW_INVALID_AET();
    }
    return *in_operand;
}

} // namespace

AERelationalExpr& AEBinaryRelationalExpr::PresentLeft() const
{
    return Present(GetLeftOperand());
}

AERelationalExpr& AEBinaryRelationalExpr::PresentRight() const
{
    return Present(GetRightOperand());
}

uint16_t AEBinaryRelationalExpr::JoinedColumnCount() const
{
    // Added as size_t and checked before narrowing: 40000 and 30000 columns make 70000, which 16
    // bits would turn into 4464.
    const size_t count = static_cast<size_t>(PresentLeft().GetColumnCount()) + PresentRight().GetColumnCount();
    CheckColumnCount(count);
    return static_cast<uint16_t>(count);
}

DSI::IColumn* AEBinaryRelationalExpr::JoinedColumn(uint16_t in_index) const
{
    AERelationalExpr& left = PresentLeft();
    AERelationalExpr& right = PresentRight();
    const uint16_t leftCount = left.GetColumnCount();
    if (in_index < leftCount)
    {
        return left.GetColumn(in_index);
    }
    // The difference cannot be negative here, because smaller indexes have already returned from
    // the left branch.
    if (in_index - leftCount >= right.GetColumnCount())
    {
        SETHROW_INVALID_ARG();
    }
    return right.GetColumn(static_cast<uint16_t>(in_index - leftCount));
}

void AEBinaryRelationalExpr::JoinedSetDataNeeded(uint16_t in_column, bool in_isNeeded)
{
    AERelationalExpr& left = PresentLeft();
    AERelationalExpr& right = PresentRight();
    const uint16_t leftCount = left.GetColumnCount();
    if (in_column < leftCount)
    {
        left.SetDataNeeded(in_column, in_isNeeded);
        return;
    }
    right.SetDataNeeded(static_cast<uint16_t>(in_column - leftCount), in_isNeeded);
}

bool AEBinaryRelationalExpr::JoinedFindQColumn(const AEQColumnName& in_name, bool in_isIdentifierCaseSensitive,
                                               bool in_isQuotedCaseSensitive, AEColumnInfo& out_info)
{
    if (in_name.m_columnName.IsEmpty())
    {
        SETHROW_INVALID_ARG();
    }
    const bool isInLeft =
        PresentLeft().FindQColumn(in_name, in_isIdentifierCaseSensitive, in_isQuotedCaseSensitive, out_info);
    // The right side is searched even after a match on the left, to detect ambiguity. It fills its
    // own object, so a miss there cannot disturb what the left search put in out_info.
    AEColumnInfo right;
    if (!PresentRight().FindQColumn(in_name, in_isIdentifierCaseSensitive, in_isQuotedCaseSensitive, right))
    {
        return isInLeft;
    }
    if (isInLeft)
    {
        // The server would refuse the name as ambiguous; so do we.
        SETHROW(SE_ERR_NON_UNIQUE_COL_REF, AEUtils::GetQColString(in_name));
    }
    // The column number counts within the named relation, so the left operand's column count is
    // not added.
    out_info.SetNamedRelationalExpr(right.GetNamedRelationalExpr());
    out_info.SetColumnNumberInNamedRelationalExpr(right.GetColumnNumberInNamedRelationalExpr());
    return true;
}

} // namespace SQLEngine
} // namespace Tavro
