// The reading of a relation's conjuncts into index predicates.
#include "SQLEngine/Indexes/AEIndexUtilities.h"

#include "AELikePrefix.h"

#include "DSI/IColumn.h"
#include "SQLEngine/AEManipulator/AETreeSearcher.h"
#include "SQLEngine/AETree/Boolean/AEBooleanNodes.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Indexes/AEEqualityPredicate.h"
#include "SQLEngine/Indexes/AEInIndexablePredicate.h"
#include "SQLEngine/Indexes/AEPrefixPredicate.h"
#include "SQLEngine/Indexes/AERangePredicate.h"
#include "SQLEngine/SEColumnNumbers.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <map>
#include <utility>

namespace Tavro {
namespace SQLEngine {

namespace {

// The character-string literal's text, or null for any other value.
const Support::tavro_wstring* CharacterLiteralText(AEValueExpr* in_value)
{
    if ((AE_NT_VX_LITERAL != in_value->GetNodeType()) || (PS_LT_CHAR_STR != in_value->GetAsLiteral()->GetLiteralType()))
    {
        return nullptr;
    }
    return &in_value->GetAsLiteral()->GetLiteralValue();
}

// The single value of a row value; null for a row of several values, of
// which a condition on the first column alone would not stand for the whole
// row (the index would be taken to enforce the rest, or, for a row
// ordering, would drop the rows that tie on the first column).
AEValueExpr* SingleValue(AEValueList* in_list)
{
    return (1 == in_list->GetChildCount()) ? in_list->GetChild(0) : nullptr;
}

// One reading of the conjuncts of one relation. Range bounds wait, one per
// column and direction, for the first bound of the other direction; bound
// values are never compared.
class PredicateExtraction
{
public:
    PredicateExtraction(AERelationalExpr* in_relation, Support::AutoVector<AEIndexablePredicate>& io_predicates)
        : m_relation(in_relation), m_predicates(io_predicates)
    {
    }

    void Read(AEBooleanExpr& in_conjunct)
    {
        switch (in_conjunct.GetNodeType())
        {
        case AE_NT_BX_COMPARISON:
            ReadComparison(*in_conjunct.GetAsComparison());
            break;
        case AE_NT_BX_IN:
            ReadIn(*in_conjunct.GetAsInPredicate());
            break;
        case AE_NT_BX_LIKE:
            ReadLike(*in_conjunct.GetAsLikePredicate());
            break;
        case AE_NT_BX_NOT:
            ReadNot(*in_conjunct.GetAsNot());
            break;
        case AE_NT_BX_NULL:
            ReadNullTest(*in_conjunct.GetAsNullPredicate(), INDEXABLE_PRED_IS_NULL, in_conjunct);
            break;
        default:
            break;
        }
    }

    // The bounds still waiting become one-sided ranges, lower ones first.
    void AppendUnpairedBounds()
    {
        for (const auto& lower : m_lowerBounds)
        {
            if (0 != m_upperBounds.count(lower.first))
            {
                SETHROW_INVALID_OPR("ExtractIndexablePredicates");
            }
            Append<AERangePredicate>(m_relation, lower.first, &lower.second, nullptr);
        }
        for (const auto& upper : m_upperBounds)
        {
            Append<AERangePredicate>(m_relation, upper.first, nullptr, &upper.second);
        }
    }

private:
    using Bounds = std::map<uint16_t, RangePredicateEndpoint>;

    template <class Predicate, class... Arguments>
    void Append(Arguments&&... in_arguments)
    {
        Support::AutoPtr<AEIndexablePredicate> predicate(new Predicate(std::forward<Arguments>(in_arguments)...));
        m_predicates.TakeOwnership(predicate.Detach());
    }

    // A number the relation does not have (a proxy column bound beyond its
    // columns) names no column to index.
    uint16_t ColumnOf(AEValueExpr* in_value) const
    {
        const uint16_t column = AEIndexUtilities::ExtractColumnReferenceIndex(m_relation, in_value);
        return (column < m_relation->GetColumnCount()) ? column : SE_INVALID_COLUMN_NUMBER;
    }

    // A leaf answers for itself; only an expression needs the walk.
    bool References(AEValueExpr* in_value) const
    {
        if (0 == in_value->GetChildCount())
        {
            return SE_INVALID_COLUMN_NUMBER != AEIndexUtilities::ExtractColumnReferenceIndex(m_relation, in_value);
        }
        return AETreeSearcher::IsRelationReferencedInSubTree(m_relation, in_value);
    }

    const Support::SqlTypeMetadata* ColumnType(uint16_t in_column) const
    {
        return m_relation->GetColumn(in_column)->GetMetadata();
    }

    // A value without a known type is never converted for a seek.
    bool IsConvertible(AEValueExpr* in_value, uint16_t in_column) const
    {
        const Support::SqlTypeMetadata* valueType = in_value->GetMetadata();
        const Support::SqlTypeMetadata* columnType = ColumnType(in_column);
        return (nullptr != valueType) && (nullptr != columnType) &&
               AEIndexUtilities::IsSupportedConversionForIndexing(*valueType, *columnType);
    }

    void ReadComparison(AEComparison& in_comparison)
    {
        const SEComparisonType comparison = in_comparison.GetComparisonOp();
        if ((comparison < SE_COMP_EQ) || (comparison > SE_COMP_LE))
        {
            SETHROW_INVALID_OPR("ExtractIndexablePredicates");
        }
        AEValueExpr* left = SingleValue(in_comparison.GetLeftOperand());
        AEValueExpr* right = SingleValue(in_comparison.GetRightOperand());
        if ((SE_COMP_NE == comparison) || (nullptr == left) || (nullptr == right))
        {
            return;
        }
        const bool isColumnLeft = References(left);
        if (isColumnLeft == References(right))
        {
            return;
        }
        AEValueExpr* value = isColumnLeft ? right : left;
        const uint16_t column = ColumnOf(isColumnLeft ? left : right);
        if ((SE_INVALID_COLUMN_NUMBER == column) || !IsConvertible(value, column))
        {
            return;
        }
        if (SE_COMP_EQ == comparison)
        {
            Append<AEEqualityPredicate>(&in_comparison, m_relation, column, value);
            return;
        }
        // value > column bounds the column from above.
        const bool isGreater = (SE_COMP_GT == comparison) || (SE_COMP_GE == comparison);
        const bool isInclusive = (SE_COMP_GE == comparison) || (SE_COMP_LE == comparison);
        const RangePredicateEndpoint endpoint(&in_comparison, value, isInclusive);
        if (isGreater == isColumnLeft)
        {
            AddLowerBound(column, endpoint);
        }
        else
        {
            AddUpperBound(column, endpoint);
        }
    }

    // Paired with the first waiting upper bound, else waits unless a lower
    // bound of the column waits already.
    void AddLowerBound(uint16_t in_column, const RangePredicateEndpoint& in_endpoint)
    {
        const Bounds::iterator upper = m_upperBounds.find(in_column);
        if (m_upperBounds.end() == upper)
        {
            m_lowerBounds.emplace(in_column, in_endpoint);
            return;
        }
        Append<AERangePredicate>(m_relation, in_column, &in_endpoint, &upper->second);
        m_upperBounds.erase(upper);
    }

    void AddUpperBound(uint16_t in_column, const RangePredicateEndpoint& in_endpoint)
    {
        const Bounds::iterator lower = m_lowerBounds.find(in_column);
        if (m_lowerBounds.end() == lower)
        {
            m_upperBounds.emplace(in_column, in_endpoint);
            return;
        }
        Append<AERangePredicate>(m_relation, in_column, &lower->second, &in_endpoint);
        m_lowerBounds.erase(lower);
    }

    void ReadIn(AEInPredicate& in_in)
    {
        AEValueExpr* tested = SingleValue(in_in.GetLeftOperand());
        const uint16_t column = (nullptr == tested) ? SE_INVALID_COLUMN_NUMBER : ColumnOf(tested);
        AENode* list = in_in.GetRightOperand();
        if ((SE_INVALID_COLUMN_NUMBER == column) || (AE_NT_VALUELIST != list->GetNodeType()) ||
            AETreeSearcher::IsRelationReferencedInSubTree(m_relation, list))
        {
            return;
        }
        // Each value is converted for the seek as a comparison's would be,
        // so each must pass the same rule: a seek of 1 in a character
        // column finds other rows than charcol = 1 selects.
        AEValueList& values = *list->GetAsValueList();
        for (size_t index = 0; index < values.GetChildCount(); ++index)
        {
            if (!IsConvertible(values.GetChild(index), column))
            {
                return;
            }
        }
        Append<AEInIndexablePredicate>(&in_in, m_relation, column);
    }

    void ReadLike(AELikePredicate& in_like)
    {
        const uint16_t column = ColumnOf(in_like.GetLeftOperand());
        const Support::tavro_wstring* pattern = CharacterLiteralText(in_like.GetRightOperand());
        if ((SE_INVALID_COLUMN_NUMBER == column) || (nullptr == pattern))
        {
            return;
        }
        const Support::tavro_wstring* escape = nullptr;
        if (in_like.HasEscapeCharacter())
        {
            escape = CharacterLiteralText(in_like.GetEscapeCharacter());
            if (nullptr == escape)
            {
                return;
            }
        }
        const AELikePrefix read = ReadLikePrefix(*pattern, escape);
        if (AELikePrefix::LIKE_USE_NOT_NULL == read.m_use)
        {
            Append<AEIndexablePredicate>(INDEXABLE_PRED_IS_NOT_NULL, &in_like, m_relation, column);
        }
        // LIKE matches the character form of the value: only a character
        // key is ordered by it.
        else if ((AELikePrefix::LIKE_USE_PREFIX == read.m_use) && ColumnType(column)->IsAnyCharacterType())
        {
            Append<AEPrefixPredicate>(&in_like, m_relation, column, read.m_prefix, read.m_isExact);
        }
    }

    void ReadNot(AENot& in_not)
    {
        AEBooleanExpr* operand = in_not.GetOperand();
        if (AE_NT_BX_NULL == operand->GetNodeType())
        {
            ReadNullTest(*operand->GetAsNullPredicate(), INDEXABLE_PRED_IS_NOT_NULL, in_not);
        }
    }

    void ReadNullTest(AENullPredicate& in_test, IndexablePredicateType in_type, AEBooleanExpr& in_parent)
    {
        AEValueExpr* tested = SingleValue(in_test.GetOperand());
        const uint16_t column = (nullptr == tested) ? SE_INVALID_COLUMN_NUMBER : ColumnOf(tested);
        if (SE_INVALID_COLUMN_NUMBER != column)
        {
            Append<AEIndexablePredicate>(in_type, &in_parent, m_relation, column);
        }
    }

    AERelationalExpr* m_relation;
    Support::AutoVector<AEIndexablePredicate>& m_predicates;
    Bounds m_lowerBounds;
    Bounds m_upperBounds;
};

} // namespace

void AEIndexUtilities::ExtractIndexablePredicates(AERelationalExpr* in_relation,
                                                  const std::vector<AEBooleanExpr*>& in_conjuncts,
                                                  Support::AutoVector<AEIndexablePredicate>& io_predicates)
{
    TAVRO_ASSERT(in_relation);
    PredicateExtraction extraction(in_relation, io_predicates);
    for (AEBooleanExpr* conjunct : in_conjuncts)
    {
        if (nullptr == conjunct)
        {
            SETHROW_INVALID_ARG();
        }
        extraction.Read(*conjunct);
    }
    extraction.AppendUnpairedBounds();
}

} // namespace SQLEngine
} // namespace Tavro
