#pragma once

#include "SQLEngine/DSIExtFunctorFactory.h"
#include "SQLEngine/ETree/Boolean/ETComplexBooleanExpr.h"
#include "SQLEngine/ETree/Boolean/ETValueSet.h"
#include "SQLEngine/ETree/ETMoveRequest.h"
#include "Support/IHasher.h"

namespace Tavro {
namespace SQLEngine {

// value IN (subquery): whether the value equals the first column of some
// row, in three-valued logic. This class compares through a functor the
// driver supplies; the typed subclasses override only Evaluate. Every
// evaluation rewinds the subquery, and the scan ends at the first match.
//
// A subquery whose rows do not change while the predicate is open is better
// read once: with a value set, the first evaluation after Open puts every
// key of the subquery into a hashed set and each evaluation then probes it,
// the comparison deciding among the values of one hash. The key is the
// subquery's first column, or a value of its rows given apart (an EXISTS
// whose subquery matches its rows on an equality with the outer row). In
// the existence form the answer is two-valued: a NULL value, or one no key
// equals, gives FALSE.
class ETInSQPredicate : public ETComplexBooleanExpr
{
public:
    // The functor, when there is one, is given both requests.
    ETInSQPredicate(Support::SqlTypeMetadata* in_type, Support::SharedPtr<ETValueExpr> in_left,
                    Support::AutoPtr<ETRelationalExpr> in_subquery,
                    Support::AutoPtr<DSIExtBinaryBooleanFunctor> in_functor);
    ~ETInSQPredicate() override;

    ET_DECLARE_NODE_OPERATIONS();
    // TRUE at the functor's first TRUE; else UNKNOWN if it gave UNKNOWN for
    // some row, else FALSE (an empty subquery included). The functor must
    // exist (an internal assertion).
    ETBoolean Evaluate() override;

    // From now on through a value set hashed by in_hasher, which must agree
    // with the comparison; in_key (when not null) is the key of each
    // subquery row, of the comparison type; in_isExistence gives the
    // two-valued answers. A null hasher is an internal assertion.
    void UseValueSet(Support::AutoPtr<Support::IHasher> in_hasher, Support::SharedPtr<ETValueExpr> in_key,
                     bool in_isExistence);
    bool HasValueSet() const { return !m_valueSet.IsNull(); }

    // The key value, when given apart, is a third child.
    size_t GetChildCount() const override;
    ETNode* GetChild(size_t in_index) override;
    void Close() override;
    void Open() override;

protected:
    // One step through the subquery (its listeners are told): whether a row
    // is now current.
    bool MoveToNextRow() { return m_rightOperand->Move(m_moveRequest); }

    // Before an evaluation: the subquery rewound for its scan (a value set
    // reads it only when it fills).
    void RewindSubquery()
    {
        if (m_valueSet.IsNull())
        {
            m_rightOperand->Reset();
        }
    }

    // The answer for a NULL value, whose comparisons would all be UNKNOWN:
    // one step tells whether there is any row to compare with.
    ETBoolean AnswerForNullValue()
    {
        if (m_valueSet.IsNull())
        {
            return MoveToNextRow() ? ET_UNKNOWN : ET_FALSE;
        }
        FillValueSet();
        return (m_isExistence || !m_valueSet->HasRows()) ? ET_FALSE : ET_UNKNOWN;
    }

    // Row after row, the first column into the right request (through
    // FillRightData, or its fixed-size form), then in_rowTest: TRUE at the
    // first TRUE (no further row is read), else UNKNOWN when some row gave
    // UNKNOWN, else FALSE. With a value set, only the kept values of the
    // left value's hash go to in_rowTest: TRUE at a match, else UNKNOWN
    // when the subquery had a NULL key (never in the existence form), else
    // FALSE.
    template <bool IsFixedSize, class RowTest>
    ETBoolean ScanForMatch(const RowTest& in_rowTest)
    {
        if (m_valueSet.IsNull())
        {
            return ScanRows<ET_TRUE, IsFixedSize>(m_moveRequest, ET_FALSE, in_rowTest);
        }
        FillValueSet();
        Support::SqlData* const left = m_leftData.GetSqlData();
        const bool isFound =
            m_valueSet->FindMatch(left->GetBuffer(), left->GetLength(), [&](const void* in_bytes, uint32_t in_length) {
                HoldKeptValue(in_bytes, in_length);
                return ET_TRUE == in_rowTest();
            });
        if (isFound)
        {
            return ET_TRUE;
        }
        return (!m_isExistence && m_valueSet->HasNull()) ? ET_UNKNOWN : ET_FALSE;
    }

    ETMoveRequest m_moveRequest;
    Support::AutoPtr<DSIExtBinaryBooleanFunctor> m_functor;

private:
    // Reads the subquery's keys once after each Open.
    void FillValueSet();
    // A kept value into the right request, for the comparison.
    void HoldKeptValue(const void* in_bytes, uint32_t in_length);

    Support::AutoPtr<ETValueSet> m_valueSet;
    Support::SharedPtr<ETValueExpr> m_key;
    bool m_isExistence;
    bool m_isValueSetFilled;
};

} // namespace SQLEngine
} // namespace Tavro
