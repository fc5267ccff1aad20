/*
 * Works out the common type for a predicate that tests one value against several entries. The
 * entries are gathered first, through Add or AddColumnsOf, and CoerceType then merges their types
 * and combines the result with the left value's. The free functions below serve AEComparison and
 * AEInPredicate alike: they reach the driver's handler and merge column metadata once the compared
 * type is known.
 */
#include "AEComparedEntries.h"

#include "../AETypeUtilities.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/IColumn.h"
#include "SQLEngine/AETree/AEMetadataUtils.h"
#include "SQLEngine/AETree/AESemantics.h"
#include "SQLEngine/AETree/AESqlTypesLookupTable.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/DSIExtCoercionHandler.h"
#include "SQLEngine/DSIExtCustomBehaviorProvider.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <algorithm>

namespace Tavro {
namespace SQLEngine {

using Support::AutoPtr;
using Support::SqlTypeMetadata;

namespace {

// Names no parse-node kind: of the predicate checks only the refusal of
// binary operands applies.
const PSNonTerminalType NO_PREDICATE_KIND = static_cast<PSNonTerminalType>(169);

// What a value brings to the length of the compared type. An interval type's
// length is its leading precision, which only interval values have: the text
// length of a character literal read as an interval is none.
uint64_t LengthOf(const SqlTypeMetadata& in_type, bool in_isIntervalResult)
{
    return (!in_isIntervalResult || GetSqlTypeUtilities().IsIntervalType(in_type.GetSqlType()))
               ? in_type.GetLengthOrIntervalPrecision()
               : 0;
}

} // namespace

AEComparedEntries::AEComparedEntries(size_t in_count)
{
    m_types.reserve(in_count);
    m_sizes.reserve(in_count);
    m_columnMetadata.reserve(in_count);
}

void AEComparedEntries::Add(DSI::IColumn& in_entry)
{
    // The three vectors must grow together, since CoerceType uses one index for types and column
    // metadata. The pointers refer into the entry, which must outlive this object.
    m_types.push_back(in_entry.GetMetadata());
    m_sizes.push_back(in_entry.GetColumnSize());
    m_columnMetadata.push_back(in_entry.GetColumnMetadata());
}

void AEComparedEntries::AddColumnsOf(AERelationalExpr& in_query)
{
    const uint16_t count = in_query.GetColumnCount();
    for (uint16_t index = 0; index < count; ++index)
    {
        Add(*in_query.GetColumn(index));
    }
}

AutoPtr<SqlTypeMetadata> AEComparedEntries::CoerceType(AEValueExpr& in_left,
                                                       DSI::DSIColumnMetadata*& out_rightColumnMetadata) const
{
    // At least one entry is required, because the first one seeds every merge below.
    TAVRO_ASSERT(0 < m_types.size());
    const size_t count = m_types.size();
    int16_t rightType = m_types[0]->GetSqlType();
    bool isRightUnsigned = m_types[0]->IsUnsigned();
    out_rightColumnMetadata = m_columnMetadata[0];
    for (size_t index = 1; index < count; ++index)
    {
        const int16_t merged = AEUtils::ComputeTypeUsingPrecedence(rightType, m_types[index]->GetSqlType());
        // For entries SQL_INTEGER, SQL_VARCHAR and SQL_DOUBLE the merged type stays SQL_INTEGER at
        // the second and becomes SQL_DOUBLE at the third, so the third entry's column metadata is
        // reported.
        if (merged != rightType)
        {
            out_rightColumnMetadata = m_columnMetadata[index];
        }
        rightType = merged;
        // One signed entry is enough to make the whole right side signed.
        isRightUnsigned = isRightUnsigned && m_types[index]->IsUnsigned();
    }

    SqlTypeMetadata& left = *in_left.GetMetadata();
    AESemantics::ValidatePredicateOperands(left.GetSqlType(), rightType, NO_PREDICATE_KIND);
    // A character literal on the left takes the merged type of the right side, so a literal tested
    // against SQL_INTEGER entries is compared as SQL_INTEGER. Other left values go through the
    // lookup table, which also weighs signedness.
    const int16_t sqlType = IsCharacterStringLiteral(in_left)
                                ? rightType
                                : AESqlTypesLookupTable::GetEntry(AE_LTC_BOOLEAN, left.GetSqlType(), left.IsUnsigned(),
                                                                  rightType, isRightUnsigned);
    AutoPtr<SqlTypeMetadata> result =
        Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
            sqlType, AEUtils::IsCoercedTypeUnsigned(sqlType, left.IsUnsigned(), isRightUnsigned),
            Support::TDW_BUFFER_OWNED);
    // An approximate type without a user data type keeps the precision, scale and length the
    // factory gave it; the folding below is skipped.
    if (GetSqlTypeUtilities().IsApproximateNumericType(sqlType) && (0 == result->GetUserDataType()))
    {
        return result;
    }

    const bool isInterval = GetSqlTypeUtilities().IsIntervalType(sqlType);
    int16_t precision = m_types[0]->GetPrecision();
    // The length starts from the left value and grows to the largest: 10 on the left with entries
    // of 5 and 20 gives 20. For an interval result, a character literal of length 12 contributes
    // 0, so entries with leading precisions 2 and 3 give 3.
    uint64_t length = LengthOf(left, isInterval);
    for (size_t index = 0; index < count; ++index)
    {
        if (0 < index)
        {
            precision = AEMetadataUtils::CalcComparePrecision(sqlType, m_types[index]->GetPrecision(), precision);
        }
        length = std::max(length, LengthOf(*m_types[index], isInterval));
    }
    precision = AEMetadataUtils::CalcComparePrecision(sqlType, left.GetPrecision(), precision);
    // Scale needs a second pass because its calculation takes the final precision, known only
    // after the left value has been folded in.
    int16_t scale = m_types[0]->GetScale();
    for (size_t index = 1; index < count; ++index)
    {
        scale = AEMetadataUtils::CalcCompareScale(sqlType, precision, m_types[index]->GetScale(), scale);
    }
    scale = AEMetadataUtils::CalcCompareScale(sqlType, precision, left.GetScale(), scale);

    result->SetPrecision(precision);
    result->SetScale(scale);
    result->SetLengthOrIntervalPrecision(length);
    return result;
}

ICoercionHandler& CoercionHandlerOf(DSIExtDataEngineContext& in_context)
{
    // The provider and its handler must both exist, since the result is a reference.
    return *in_context.GetCustomBehaviorProvider()->GetCoercionHandler();
}

void CoerceComparedColumnMetadata(ICoercionHandler& in_handler, const SqlTypeMetadata& in_type,
                                  const DSI::DSIColumnMetadata& in_left, const DSI::DSIColumnMetadata& in_right,
                                  DSI::DSIColumnMetadata& io_result)
{
    // The handler runs after the engine's own merge, so it sees the merged result and has the last
    // word on it.
    AEMetadataUtils::CoerceColumnMetadata(SE_OP_COMPARISON, in_type.GetSqlType(), !in_type.IsUnsigned(), in_left,
                                          in_right, io_result);
    in_handler.CoerceOtherColumnMetadata(in_left, in_right, &io_result);
}

bool IsCharacterStringLiteral(AEValueExpr& in_value)
{
    // The node type is tested first so that the literal downcast is reached only for a literal.
    return (AE_NT_VX_LITERAL == in_value.GetNodeType()) &&
           (PS_LT_CHAR_STR == in_value.GetAsLiteral()->GetLiteralType());
}

} // namespace SQLEngine
} // namespace Tavro
