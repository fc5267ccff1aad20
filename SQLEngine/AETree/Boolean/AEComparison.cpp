/*
 * Models a comparison of two operands and keeps the type in which they are compared. The
 * constructor lets each operand settle its type, then derives the metadata; UpdateMetadata derives
 * it again from the current operands. The driver's coercion handler is asked first and the
 * engine's rules fill in when it gives no type. Negation and equivalence work on the operator
 * alone or together with the operands, through two lookup tables.
 */
#include "SQLEngine/AETree/Boolean/AEComparison.h"

#include "AEComparedEntries.h"
#include "DSI/DSIColumnMetadata.h"
#include "SQLEngine/AETree/AEMetadataUtils.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/DSIExtCoercionHandler.h"
#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE_PATH = "AETree/Boolean/AEComparison";

// Both tables are indexed by the numeric value of the operator and are laid out for the order EQ,
// NE, GT, GE, LT, LE. A change to that enumeration must be matched in both.
constexpr size_t OPERATOR_COUNT = 6;
// By operator: the operator that holds when it does not, and the one that
// holds when the operands change places.
constexpr SEComparisonType NEGATION[OPERATOR_COUNT] = {SE_COMP_NE, SE_COMP_EQ, SE_COMP_LE,
                                                       SE_COMP_LT, SE_COMP_GE, SE_COMP_GT};
// Here a < b turns into b > a, whereas its negation above is a >= b. Equality and inequality are
// their own mirrors.
constexpr SEComparisonType MIRROR[OPERATOR_COUNT] = {SE_COMP_EQ, SE_COMP_NE, SE_COMP_LT,
                                                     SE_COMP_LE, SE_COMP_GT, SE_COMP_GE};

SEComparisonType LookUp(const SEComparisonType (&in_table)[OPERATOR_COUNT], SEComparisonType in_operator)
{
    const size_t index = static_cast<size_t>(in_operator);
    // Guards the array access; a negative value converts to a huge index and is refused too.
    if (OPERATOR_COUNT <= index)
    {
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }
    return in_table[index];
}

} // namespace

AEComparison::AEComparison(DSIExtDataEngineContext* in_context, SEComparisonType in_operator,
                           Support::AutoPtr<AEValueList> in_left, Support::AutoPtr<AEValueList> in_right)
    : AEComparisonOperands(std::move(in_left), std::move(in_right)), m_context(in_context), m_operator(in_operator)
{
    TAVRO_ASSERT(in_context);
    // A CASE of markers was typed before it was an operand here: the other
    // operand types it now, before the operands' types are compared.
    RetypeUntypedValueInPlace(*GetLeftOperand()->GetChild(0));
    RetypeUntypedValueInPlace(*GetRightOperand()->GetChild(0));
    InitializeMetadata();
}

AE_DEFINE_NODE_OPERATIONS_BUT_LOG(AEComparison, AE_NT_BX_COMPARISON, VisitComparison)

Support::tavro_wstring AEComparison::GetLogString() const
{
    return Support::tavro_wstring("AEComparison: ") + SEGetStringForComparisonType(m_operator);
}

void AEComparison::Negate()
{
    // The metadata needs no update, as it depends on the operands and not on the operator.
    m_operator = LookUp(NEGATION, m_operator);
}

bool AEComparison::IsEquivalent(const AENode* in_another) const
{
    TAVRO_ASSERT(in_another);
    // This test comes first because the cast and downcast below need the other node to be a
    // comparison.
    if (!IsEqual(in_another))
    {
        return false;
    }
    const AEComparison* other = static_cast<const AEBooleanExpr*>(in_another)->GetAsComparison();
    if ((m_operator == other->m_operator) && GetLeftOperand()->IsEquivalent(other->GetLeftOperand()) &&
        GetRightOperand()->IsEquivalent(other->GetRightOperand()))
    {
        return true;
    }
    // Catches the same comparison written the other way round: a < b matches b > a, since the
    // mirror of GT is LT. It also matches a = b with b = a, which the test above rejects for its
    // operand order.
    return (m_operator == LookUp(MIRROR, other->m_operator)) &&
           GetLeftOperand()->IsEquivalent(other->GetRightOperand()) &&
           GetRightOperand()->IsEquivalent(other->GetLeftOperand());
}

void AEComparison::UpdateMetadata(DSIExtDataEngineContext&) { InitializeMetadata(); }

void AEComparison::InitializeMetadata()
{
    AEValueExpr* left = GetLeftOperand()->GetChild(0);
    AEValueExpr* right = GetRightOperand()->GetChild(0);
    ICoercionHandler& handler = CoercionHandlerOf(*m_context);
    Support::AutoPtr<Support::SqlTypeMetadata> type = handler.CoerceComparisonType(
        left->GetMetadata(), right->GetMetadata(), left->GetColumnSize(), right->GetColumnSize());
    // A null type means the handler leaves the decision to the engine.
    if (type.IsNull())
    {
        type = AEMetadataUtils::CoerceComparisonType(left, right);
    }
    AEMetadataUtils::WidenForCharacterMarkers({left, right}, type);
    // Starts from a copy of the left side's column metadata, so a property that the merge does not
    // set keeps the left value.
    Support::AutoPtr<DSI::DSIColumnMetadata> columnMetadata = left->GetColumnMetadata()->Clone();
    CoerceComparedColumnMetadata(handler, *type, *left->GetColumnMetadata(), *right->GetColumnMetadata(),
                                 *columnMetadata);
    // Ownership passes to the node only after every coercion step has succeeded; an exception
    // before this leaves the previous metadata in place.
    SetMetadata(type.Detach());
    SetColumnMetadata(columnMetadata.Detach());
}

} // namespace SQLEngine
} // namespace Tavro
