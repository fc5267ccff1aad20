/*
 * Derives the metadata of both forms of CASE. The result type comes from the THEN values and the
 * ELSE value through CoerceCaseResult, and is worked out again when an operand is set. The simple
 * form also finds, for each WHEN value, the type in which it is compared with the case operand,
 * and hands that type to the clause. GetWhenClauseMetadata folds the WHEN values into one common
 * type on first use and keeps it.
 */
#include "SQLEngine/AETree/Value/AECaseValues.h"

#include "SQLEngine/AETree/AEMetadataUtils.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/DSIExtCoercionHandler.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/NumberCast.h"

#include <vector>

namespace Tavro {
namespace SQLEngine {

using Support::AutoPtr;
using Support::SharedPtr;
using Support::SqlTypeMetadata;

namespace {

const char* const SEARCHED_SOURCE_PATH = "AETree/Value/AESearchedCase";
const char* const SIMPLE_SOURCE_PATH = "AETree/Value/AESimpleCase";

// The THEN value of a clause of either kind.
AEValueExpr* ThenValueOf(AENode& in_clause)
{
    AEValueExpr* clause = in_clause.GetAsValueExpr();
    // A clause that is not a searched one is taken to be a simple one, so the list may hold no
    // other node type.
    return (AE_NT_VX_SEARCHEDWHEN == clause->GetNodeType()) ? clause->GetAsSearchedWhenClause()->GetThenValue()
                                                            : clause->GetAsSimpleWhenClause()->GetThenValue();
}

bool IsCharacterStringLiteral(const AEValueExpr& in_value)
{
    return (AE_NT_VX_LITERAL == in_value.GetNodeType()) &&
           (PS_LT_CHAR_STR == in_value.GetAsLiteral()->GetLiteralType());
}

// The result type and column metadata of a CASE from its THEN values, in
// order, and its ELSE value. NULLs are left out unless nothing else is left,
// when the first one stays.
void CoerceCaseResult(ICoercionHandler& in_handler, AEValueList& in_whenClauses, AEValueExpr* in_elseValue,
                      AutoPtr<SqlTypeMetadata>& out_type, AutoPtr<DSI::DSIColumnMetadata>& out_column)
{
    std::vector<AEValueExpr*> candidates;
    candidates.reserve(in_whenClauses.GetChildCount() + 1);
    for (size_t index = 0; index < in_whenClauses.GetChildCount(); ++index)
    {
        // The order matters: THEN values come first as written and ELSE last, and the union
        // coercion receives them in that order.
        candidates.push_back(ThenValueOf(*in_whenClauses.GetChild(index)));
    }
    if (nullptr != in_elseValue)
    {
        candidates.push_back(in_elseValue);
    }
    TAVRO_ASSERT(!candidates.empty());

    std::vector<DSI::IColumn*> remaining;
    remaining.reserve(candidates.size());
    for (AEValueExpr* candidate : candidates)
    {
        // Tested by node type, so only a bare NULL drops out. THEN NULL, THEN 5, ELSE 7 leaves 5
        // and 7 to be coerced.
        if (AE_NT_VX_NULL != candidate->GetNodeType())
        {
            remaining.push_back(candidate);
        }
    }
    if (remaining.size() > 1)
    {
        AEMetadataUtils::CoerceMetadataForUnion(in_handler, remaining, out_type, out_column);
        return;
    }

    // THEN NULL ELSE 3 takes its type from the 3, and a CASE of nothing but NULLs from its first
    // THEN. The downcast holds because each pointer in the list was added from an AEValueExpr.
    AEValueExpr* only = remaining.empty() ? candidates.front() : static_cast<AEValueExpr*>(remaining.front());
    out_type = AEUtils::CloneMetadata(only->GetMetadata());
    out_column = only->GetColumnMetadata()->Clone();
    if (AE_NT_VX_LITERAL == only->GetNodeType())
    {
        // The length for a literal comes from its type. The cast raises if the value does not fit
        // in 32 bits rather than cutting it short.
        out_column->m_charOrBinaryLength = Support::tavro_number_cast_throw<uint32_t>(
            out_type->GetLengthOrIntervalPrecision(), "CoerceCaseResult", "AETree/Value/AECaseValues", __LINE__);
    }
    // A CASE over a single column would otherwise pass on that column's name as its own.
    out_column->m_unnamed = true;
}

// Raises the invalid-argument error for a null handler.
ICoercionHandler* RequiredHandler(ICoercionHandler* in_handler, const char* in_sourcePath)
{
    if (nullptr == in_handler)
    {
        SETHROW_INVALID_ARG_IN(in_sourcePath);
    }
    return in_handler;
}

} // namespace

AE_DEFINE_NODE_OPERATIONS(AESearchedWhenClause, AE_NT_VX_SEARCHEDWHEN, VisitSearchedWhenClause)
AE_DEFINE_NODE_OPERATIONS(AESimpleWhenClause, AE_NT_VX_SIMPLEWHEN, VisitSimpleWhenClause)

AESearchedCase::AESearchedCase(AutoPtr<AEValueList> in_whenClauses, SharedPtr<AEValueExpr> in_elseValue,
                               ICoercionHandler* in_coercionHandler)
    : AESearchedCaseBase(std::move(in_whenClauses), std::move(in_elseValue)),
      m_coercionHandler(RequiredHandler(in_coercionHandler, SEARCHED_SOURCE_PATH))
{
    InitializeMetadata();
}

AESearchedCase::AESearchedCase(const AESearchedCase& in_other)
    : AESearchedCaseBase(in_other), m_coercionHandler(in_other.m_coercionHandler)
{
    // The copy works out its own metadata from its own operands instead of relying on the
    // source's.
    InitializeMetadata();
}

AE_DEFINE_NODE_OPERATIONS(AESearchedCase, AE_NT_VX_SEARCHEDCASE, VisitSearchedCase)

AENode* AESearchedCase::GetChild(size_t in_index)
{
    // The ELSE slot counts as a child only when filled, so index 1 is valid just for a CASE with
    // an ELSE.
    TAVRO_ASSERT(in_index < (Slot<1>().IsNull() ? 1u : 2u));
    return AESearchedCaseBase::GetChild(in_index);
}

const AENode* AESearchedCase::GetChild(size_t in_index) const
{
    TAVRO_ASSERT(in_index < (Slot<1>().IsNull() ? 1u : 2u));
    return AESearchedCaseBase::GetChild(in_index);
}

AEValueExpr* AESearchedCase::GetElseClause() const
{
    // A missing ELSE raises here instead of giving null, so callers ask HasElseClause first.
    if (!HasElseClause())
    {
        SETHROW_INVALID_OPR_IN("GetElseClause", SEARCHED_SOURCE_PATH);
    }
    return Slot<1>().Get();
}

void AESearchedCase::SetElseClause(SharedPtr<AEValueExpr> in_elseValue)
{
    AEOperandHolders::Set(Slot<1>(), std::move(in_elseValue), this, "SetElseClause", SEARCHED_SOURCE_PATH);
    // The ELSE value takes part in the result type, so a new one can change it.
    InitializeMetadata();
}

SharedPtr<AEValueExpr> AESearchedCase::TakeElseClause()
{
    // The metadata is not recomputed on removal and still reflects the value taken, until
    // SetElseClause or another update runs.
    return AEOperandHolders::Take(Slot<1>(), "TakeElseClause", SEARCHED_SOURCE_PATH);
}

void AESearchedCase::InitializeMetadata()
{
    AutoPtr<SqlTypeMetadata> type;
    AutoPtr<DSI::DSIColumnMetadata> column;
    // An empty ELSE slot passes null, which CoerceCaseResult reads as no ELSE.
    CoerceCaseResult(*m_coercionHandler, *GetWhenClauseList(), Slot<1>().Get(), type, column);
    SetMetadata(std::move(type));
    SetColumnMetadata(std::move(column));
}

AESimpleCase::AESimpleCase(SharedPtr<AEValueExpr> in_caseOperand, AutoPtr<AEValueList> in_whenClauses,
                           SharedPtr<AEValueExpr> in_elseValue, ICoercionHandler* in_coercionHandler)
    : AESimpleCaseBase(std::move(in_caseOperand), std::move(in_whenClauses), std::move(in_elseValue)),
      m_coercionHandler(RequiredHandler(in_coercionHandler, SIMPLE_SOURCE_PATH)),
      m_isWhenValueMetadataComputed(false)
{
    InitializeMetadata();
}

AESimpleCase::AESimpleCase(const AESimpleCase& in_other)
    : AESimpleCaseBase(in_other), m_coercionHandler(in_other.m_coercionHandler), m_isWhenValueMetadataComputed(false)
{
    InitializeMetadata();
}

AE_DEFINE_NODE_OPERATIONS(AESimpleCase, AE_NT_VX_SIMPLECASE, VisitSimpleCase)

void AESimpleCase::UpdateMetadata(DSIExtDataEngineContext&) { InitializeMetadata(); }

AEValueExpr* AESimpleCase::GetCaseOperand() const
{
    // CoerceComparisonMetadata calls this for each WHEN clause, so metadata cannot be initialized
    // while the operand is taken out.
    if (Slot<0>().IsNull())
    {
        SETHROW_INVALID_OPR_IN("GetCaseOperand", SIMPLE_SOURCE_PATH);
    }
    return Slot<0>().Get();
}

void AESimpleCase::SetCaseOperand(SharedPtr<AEValueExpr> in_caseOperand)
{
    AEOperandHolders::Set(Slot<0>(), std::move(in_caseOperand), this, "SetCaseOperand", SIMPLE_SOURCE_PATH);
    // A new operand affects each comparison type, not just the result, so the whole initialization
    // is repeated.
    InitializeMetadata();
}

SharedPtr<AEValueExpr> AESimpleCase::TakeCaseOperand()
{
    return AEOperandHolders::Take(Slot<0>(), "TakeCaseOperand", SIMPLE_SOURCE_PATH);
}

AEValueExpr* AESimpleCase::GetElseClause() const
{
    if (!HasElseClause())
    {
        SETHROW_INVALID_OPR_IN("GetElseClause", SIMPLE_SOURCE_PATH);
    }
    return Slot<2>().Get();
}

void AESimpleCase::SetElseClause(SharedPtr<AEValueExpr> in_elseValue)
{
    AEOperandHolders::Set(Slot<2>(), std::move(in_elseValue), this, "SetElseClause", SIMPLE_SOURCE_PATH);
    InitializeMetadata();
}

SharedPtr<AEValueExpr> AESimpleCase::TakeElseClause()
{
    return AEOperandHolders::Take(Slot<2>(), "TakeElseClause", SIMPLE_SOURCE_PATH);
}

// Rebuilds the comparison metadata, one entry per WHEN clause at the same index, and then the
// result metadata. The case operand must be in place.
void AESimpleCase::InitializeMetadata()
{
    AEValueList& whenClauses = *GetWhenClauseList();
    const size_t count = whenClauses.GetChildCount();
    m_comparisonMetadata.DeleteResize(count, nullptr);
    m_comparisonColumnMetadata.DeleteResize(count, nullptr);
    for (size_t index = 0; index < count; ++index)
    {
        AESimpleWhenClause* clause = whenClauses.GetChild(index)->GetAsValueExpr()->GetAsSimpleWhenClause();
        AutoPtr<DSI::DSIColumnMetadata> column;
        AutoPtr<SqlTypeMetadata> type;
        CoerceComparisonMetadata(*clause->GetWhenValue(), column, type);
        // Detach hands ownership to the array.
        m_comparisonMetadata.Reset(index, type.Detach());
        m_comparisonColumnMetadata.Reset(index, column.Detach());
        // The clause receives a pointer to the object the array holds, so it must be given the new
        // one each time the array is rebuilt.
        clause->SetComparisonMetadata(m_comparisonMetadata[index]);
    }

    AutoPtr<SqlTypeMetadata> type;
    AutoPtr<DSI::DSIColumnMetadata> column;
    CoerceCaseResult(*m_coercionHandler, whenClauses, Slot<2>().Get(), type, column);
    SetMetadata(std::move(type));
    SetColumnMetadata(std::move(column));
}

// Finds the type in which the operand and one WHEN value are compared. The handler is asked first;
// without an answer the engine decides.
void AESimpleCase::CoerceComparisonMetadata(AEValueExpr& in_whenValue, AutoPtr<DSI::DSIColumnMetadata>& out_column,
                                            AutoPtr<SqlTypeMetadata>& out_type)
{
    AEValueExpr& operand = *GetCaseOperand();
    AutoPtr<SqlTypeMetadata> type = m_coercionHandler->CoerceComparisonType(
        operand.GetMetadata(), in_whenValue.GetMetadata(), operand.GetColumnSize(), in_whenValue.GetColumnSize());
    int16_t typeCode = 0;
    if (!type.IsNull())
    {
        // A type from the handler is identified by its user data type, while one from the engine
        // goes by its SQL type.
        typeCode = static_cast<int16_t>(type->GetUserDataType());
    }
    else
    {
        // WHEN NULL has no type to bring in, so the comparison takes the operand's.
        type = (AE_NT_VX_NULL == in_whenValue.GetNodeType())
                   ? AEUtils::CloneMetadata(operand.GetMetadata())
                   : AEMetadataUtils::CoerceComparisonType(&operand, &in_whenValue);
        typeCode = type->GetSqlType();
    }

    const DSI::DSIColumnMetadata& operandColumn = *operand.GetColumnMetadata();
    const DSI::DSIColumnMetadata& whenColumn = *in_whenValue.GetColumnMetadata();
    // Starts from a copy of the operand's column metadata, which the handler and then the engine
    // adjust. Both still read the unchanged originals.
    AutoPtr<DSI::DSIColumnMetadata> column = operandColumn.Clone();
    m_coercionHandler->CoerceOtherColumnMetadata(operandColumn, whenColumn, column.Get());
    AEMetadataUtils::CoerceColumnMetadata(SE_OP_COMPARISON, typeCode, !type->IsUnsigned(), operandColumn, whenColumn,
                                          *column);
    // The outputs are assigned last, so an error above leaves them untouched.
    out_type = std::move(type);
    out_column = std::move(column);
}

// The result stays owned by this node. It is null when the WHEN values are all dynamic parameters,
// since these are skipped.
SqlTypeMetadata* AESimpleCase::GetWhenClauseMetadata() const
{
    if (m_isWhenValueMetadataComputed)
    {
        return m_whenValueMetadata.Get();
    }
    AEValueList& whenClauses = *GetWhenClauseList();
    AutoPtr<SqlTypeMetadata> folded;
    uint32_t firstSize = 0;
    bool isAllCharLiteral = true;
    for (size_t index = 0; index < whenClauses.GetChildCount(); ++index)
    {
        AEValueExpr& whenValue =
            *whenClauses.GetChild(index)->GetAsValueExpr()->GetAsSimpleWhenClause()->GetWhenValue();
        if (AEUtils::IsDynamicParameter(&whenValue))
        {
            continue;
        }
        SqlTypeMetadata* whenType = whenValue.GetMetadata();
        const bool isCharLiteral = IsCharacterStringLiteral(whenValue);
        // The first typed value seeds the fold and is then coerced with its own copy, so even a
        // single value passes through the handler.
        if (folded.IsNull())
        {
            folded = AEUtils::CloneMetadata(whenType);
            firstSize = whenValue.GetColumnSize();
            isAllCharLiteral = isCharLiteral;
        }
        AutoPtr<SqlTypeMetadata> next =
            m_coercionHandler->CoerceComparisonType(whenType, folded.Get(), whenValue.GetColumnSize(), firstSize);
        if (next.IsNull())
        {
            next = AEMetadataUtils::CoerceComparisonType(whenType, folded.Get(), isCharLiteral, isAllCharLiteral);
        }
        folded = std::move(next);
        // Updated after the fallback above, which needs to know about the values before this one.
        // For 'a', 'b' and then a column, the third round passes false for the column and true for
        // the earlier values.
        isAllCharLiteral = isAllCharLiteral && isCharLiteral;
    }
    m_whenValueMetadata = std::move(folded);
    // A separate flag is needed because null is a valid outcome and could not tell a finished fold
    // from one not yet run.
    m_isWhenValueMetadataComputed = true;
    return m_whenValueMetadata.Get();
}

} // namespace SQLEngine
} // namespace Tavro
