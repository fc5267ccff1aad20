/*
 * Builds the tree node for a LIKE match from a value, a pattern and an optional escape. The base
 * class holds the first two operands and this class holds the escape, which appears as a third
 * child only when it is present. The constructor attaches the escape first and then derives the
 * node's column metadata and result type from the operands, so a finished node already has both.
 * Operand types that cannot be matched as characters make construction fail.
 */
#include "SQLEngine/AETree/Boolean/AELikePredicate.h"

#include "../AETypeUtilities.h"
#include "AEComparedEntries.h"
#include "DSI/DSIColumnMetadata.h"
#include "SQLEngine/AETree/AEMetadataUtils.h"
#include "SQLEngine/AETree/AESemantics.h"
#include "SQLEngine/AETree/AESqlTypesLookupTable.h"
#include "SQLEngine/DSIExtCoercionHandler.h"
#include "SQLEngine/DSIExtCustomBehaviorProvider.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExtSupportedConversions.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <sqlext.h>

namespace Tavro {
namespace SQLEngine {

using Support::SharedPtr;

namespace {

const char* const LIKE_SOURCE_PATH = "AETree/Boolean/AELikePredicate";
// Also the number of operands the base class holds, so the child count is 2 without an escape and
// 3 with one.
constexpr size_t ESCAPE_INDEX = 2;

// The type an operand is matched as: its own when it is character data, CHAR
// when the driver converts it to CHAR (binary types included).
int16_t MatchedTypeOf(int16_t in_sqlType, ISupportedConversions& in_conversions)
{
    const Support::SqlDataTypeUtilities& types = GetSqlTypeUtilities();
    if (types.IsCharacterType(in_sqlType) || types.IsWideCharacterType(in_sqlType))
    {
        return in_sqlType;
    }
    // Reached only for non-character types. With SQL_INTEGER, a driver that converts it to
    // SQL_CHAR gets SQL_CHAR back, and any other driver gets the exception.
    if (!in_conversions.IsSupportedConversion(in_sqlType, SQL_CHAR))
    {
        SETHROW(SE_ERR_LIKE_PRED_NEEDS_CHAR_TYPE);
    }
    return SQL_CHAR;
}

} // namespace

AELikePredicate::AELikePredicate(DSIExtDataEngineContext* in_context, SharedPtr<AEValueExpr> in_value,
                                 SharedPtr<AEValueExpr> in_pattern, SharedPtr<AEValueExpr> in_escape)
    : AELikePredicateOperands(std::move(in_value), std::move(in_pattern)), m_escapeCharacter(std::move(in_escape))
{
    TAVRO_ASSERT(in_context);
    AEOperandHolders::Reparent(this, m_escapeCharacter);
    // A constructor that throws never runs its own destructor, so the release done there has to be
    // repeated here by hand.
    try
    {
        InitializeMetadata(*in_context);
    }
    catch (...)
    {
        // The escape may outlive the half-built node through other references.
        AEOperandHolders::Release(m_escapeCharacter, this);
        throw;
    }
}

// InitializeMetadata is not rerun, as a copy has no context to pass to it. The cloned escape still
// needs this node as its parent.
AELikePredicate::AELikePredicate(const AELikePredicate& in_other)
    : AELikePredicateOperands(in_other), m_escapeCharacter(AEOperandHolders::CloneInto(in_other.m_escapeCharacter))
{
    AEOperandHolders::Reparent(this, m_escapeCharacter);
}

AELikePredicate::~AELikePredicate()
{
    AEOperandHolders::Release(m_escapeCharacter, this);
}

AE_DEFINE_NODE_OPERATIONS(AELikePredicate, AE_NT_BX_LIKE, VisitLikePredicate)

size_t AELikePredicate::GetChildCount() const
{
    return HasEscapeCharacter() ? (ESCAPE_INDEX + 1) : ESCAPE_INDEX;
}

AENode* AELikePredicate::GetChild(size_t in_index)
{
    return const_cast<AENode*>(static_cast<const AELikePredicate*>(this)->GetChild(in_index));
}

const AENode* AELikePredicate::GetChild(size_t in_index) const
{
    if (in_index < ESCAPE_INDEX)
    {
        return AELikePredicateOperands::GetChild(in_index);
    }
    // Index 2 without an escape is refused just like index 3, in step with GetChildCount.
    if ((ESCAPE_INDEX != in_index) || !HasEscapeCharacter())
    {
        SETHROW_INVALID_ARG_IN(LIKE_SOURCE_PATH);
    }
    return m_escapeCharacter.Get();
}

// The base comparison must come first: it short-circuits, and the downcast only makes sense for
// another LIKE node. The second part compares whether an escape is present, not what it contains.
bool AELikePredicate::IsEqual(const AENode* in_another) const
{
    return AENode::IsEqual(in_another) &&
           (HasEscapeCharacter() ==
            static_cast<const AEBooleanExpr*>(in_another)->GetAsLikePredicate()->HasEscapeCharacter());
}

SharedPtr<AEValueExpr> AELikePredicate::TakeEscapeCharacter()
{
    return AEOperandHolders::Take(m_escapeCharacter, "TakeEscapeCharacter", LIKE_SOURCE_PATH);
}

void AELikePredicate::SetEscapeCharacter(SharedPtr<AEValueExpr> in_escape)
{
    AEOperandHolders::Set(m_escapeCharacter, std::move(in_escape), this, "SetEscapeCharacter", LIKE_SOURCE_PATH);
}

void AELikePredicate::InitializeMetadata(DSIExtDataEngineContext& in_context)
{
    AEValueExpr& value = *GetLeftOperand();
    AEValueExpr& pattern = *GetRightOperand();
    Support::SqlTypeMetadata* valueType = value.GetMetadata();
    Support::SqlTypeMetadata* patternType = pattern.GetMetadata();
    const DSI::DSIColumnMetadata& valueColumn = *value.GetColumnMetadata();
    const DSI::DSIColumnMetadata& patternColumn = *pattern.GetColumnMetadata();

    ISupportedConversions& conversions = *in_context.GetCustomBehaviorProvider()->GetSupportedConversions();
    const int16_t valueSqlType = MatchedTypeOf(valueType->GetSqlType(), conversions);
    const int16_t patternSqlType = MatchedTypeOf(patternType->GetSqlType(), conversions);
    // The check sees the matched types, so an operand that the driver converts is judged as CHAR
    // and not by its own type.
    AESemantics::ValidatePredicateOperands(valueSqlType, patternSqlType, PS_NT_LIKE);

    // Starts as a copy of the value's column and is refined in place by two calls. The AutoPtr
    // keeps ownership until both have succeeded, so an exception in either frees the copy.
    Support::AutoPtr<DSI::DSIColumnMetadata> columnMetadata = valueColumn.Clone();
    AEMetadataUtils::CoerceColumnMetadata(SE_OP_LIKE, 0, false, valueColumn, patternColumn, *columnMetadata);
    // A default-constructed column tells the handler that there is no escape.
    const DSI::DSIColumnMetadata escapeColumn = HasEscapeCharacter()
                                                    ? DSI::DSIColumnMetadata(*m_escapeCharacter->GetColumnMetadata())
                                                    : DSI::DSIColumnMetadata();
    ICoercionHandler& handler = CoercionHandlerOf(in_context);
    handler.CoerceLikeColumnMetadata(valueColumn, patternColumn, escapeColumn, columnMetadata.Get());
    SetColumnMetadata(columnMetadata.Detach());

    Support::AutoPtr<Support::SqlTypeMetadata> type =
        handler.CoerceLikeType(valueType, patternType, value.GetColumnSize(), pattern.GetColumnSize());
    // A null result from the handler leaves the choice to the lookup table. The handler was given
    // the operands' own types, while the table is read with the matched ones.
    if (type.IsNull())
    {
        // Both flags set: no unsigned promotion applies to a match.
        type = Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
            AESqlTypesLookupTable::GetEntry(AE_LTC_BOOLEAN, valueSqlType, true, patternSqlType, true), false,
            Support::TDW_BUFFER_OWNED);
    }
    SetMetadata(type.Detach());
}

} // namespace SQLEngine
} // namespace Tavro
