#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace Tavro {
namespace SQLEngine {

class AEBooleanExpr;
class AEEqualityPredicate;
class AEInIndexablePredicate;
class AEPrefixPredicate;
class AERangePredicate;
class AERelationalExpr;

// What an index could do for a conjunct: single bits, so that an index
// column can state the kinds it serves as one mask.
enum IndexablePredicateType : uint32_t
{
    INDEXABLE_PRED_EQUALITY = 1,
    INDEXABLE_PRED_RANGE = 2,
    INDEXABLE_PRED_IS_NULL = 4,
    INDEXABLE_PRED_IS_NOT_NULL = 8,
    INDEXABLE_PRED_IN = 16,
    INDEXABLE_PRED_PREFIX = 32
};

// A condition on one column of one relation that an index on that column
// could satisfy, with the conjuncts it stands for (its parents), so that a
// user of the index knows which conjuncts the index already enforces. Used
// as it is for IS NULL and IS NOT NULL; the other kinds derive from it.
//
// The parents and the relation are borrowed from the algebraic tree, which
// must outlive the predicate; the predicate owns only its own vectors,
// strings and endpoint copies.
class AEIndexablePredicate
{
public:
    // The parent and the relation must not be null and the column must be
    // one of the relation's, else the invalid-argument error.
    AEIndexablePredicate(IndexablePredicateType in_type, AEBooleanExpr* in_parent, AERelationalExpr* in_relation,
                         uint16_t in_column);
    // The same with every parent checked; no parent at all is accepted.
    AEIndexablePredicate(IndexablePredicateType in_type, const std::vector<AEBooleanExpr*>& in_parents,
                         AERelationalExpr* in_relation, uint16_t in_column);
    AEIndexablePredicate(const AEIndexablePredicate&) = delete;
    AEIndexablePredicate& operator=(const AEIndexablePredicate&) = delete;
    virtual ~AEIndexablePredicate();

    // Whether rows the index returns for the predicate must still be checked
    // against the parents: only a prefix that is not the whole pattern.
    virtual bool IsLessSelectiveThanParentBoolExprs() const;

    // Each kind answers its own; any other raises the invalid-operation error.
    virtual const AEEqualityPredicate* GetAsEqualityPredicate() const;
    virtual const AEInIndexablePredicate* GetAsInPredicate() const;
    virtual const AEPrefixPredicate* GetAsPrefixPredicate() const;
    virtual const AERangePredicate* GetAsRangePredicate() const;
    AEEqualityPredicate* GetAsEqualityPredicate();
    AEInIndexablePredicate* GetAsInPredicate();
    AEPrefixPredicate* GetAsPrefixPredicate();
    AERangePredicate* GetAsRangePredicate();

    // The relation and the column's number in it.
    std::pair<AERelationalExpr*, uint16_t> GetIndexedColumn() const { return {m_relation, m_column}; }
    const std::vector<AEBooleanExpr*>& GetParentBooleanExprs() const { return m_parents; }
    IndexablePredicateType GetPredicateType() const { return m_type; }

private:
    void CheckIndexedColumn() const;

    IndexablePredicateType m_type;
    std::vector<AEBooleanExpr*> m_parents;
    AERelationalExpr* m_relation;
    uint16_t m_column;
};

} // namespace SQLEngine
} // namespace Tavro
