#pragma once

#include "SQLEngine/AEManipulator/AETreeSearcher.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace SQLEngine {

class AEBooleanExpr;
class AEComparison;
class AERelationalExpr;
class AEStatement;
class AEValueExpr;
class ICellComparatorFactory;

// Finds the equalities of a join condition that a hash join can key on:
// value-of-one-operand = value-of-the-other in the condition's top-level
// conjunction, whose sides are neither long data nor unhashable. Nothing is
// owned: every pointer refers into the algebraic tree.
class HHInfoCreator
{
public:
    // The statement being materialized is taken as the join materializer
    // hands it over; nothing here reads it. The three lists, emptied first, run in parallel: the first operand's
    // key, the second operand's key and the comparison they come from. The
    // keys come in the order of a depth-first walk of the AND tree that
    // takes right operands before left ones. A condition node that is no
    // boolean kind raises the invalid-operation error, the lists keeping
    // what was found before it.
    // Text keys on a type of the driver's own (a user data type) are found
    // unless in_comparators, the driver's cell comparators (may be null),
    // compares that type itself.
    static void CreateInfo(AEStatement& in_statement, AERelationalExpr& in_first, AERelationalExpr& in_second,
                           AEBooleanExpr& in_condition, std::vector<AEValueExpr*>& out_firstKeys,
                           std::vector<AEValueExpr*>& out_secondKeys, std::vector<AEComparison*>& out_comparisons,
                           ICellComparatorFactory* in_comparators = nullptr);

private:
    // Which operands one side of a comparison reads.
    enum ReferenceBits : uint32_t
    {
        REFERENCES_NONE = 0,
        REFERENCES_LEFT = 1,
        REFERENCES_RIGHT = 2
    };

    HHInfoCreator(AERelationalExpr& in_first, AERelationalExpr& in_second, AEBooleanExpr& in_condition,
                  std::vector<AEValueExpr*>& out_firstKeys, std::vector<AEValueExpr*>& out_secondKeys,
                  std::vector<AEComparison*>& out_comparisons, ICellComparatorFactory* in_comparators);

    // The relations a column of the operand can name: its tables and
    // subqueries, and its joins, to which columns are re-pointed once a join
    // below is built.
    static AETreeSearcher::RelationSet LocateTableExpressions(AERelationalExpr* in_operand);
    void ProcessJoinCondition(AEBooleanExpr* in_condition);
    void ProcessComparison(AEComparison& in_comparison);
    uint32_t ReferencesOf(AEValueExpr& in_side) const;
    // Whether the side's values can be hashed as the join compares them.
    bool IsHashable(AEValueExpr& in_side) const;

    AETreeSearcher::RelationSet m_firstRelations;
    AETreeSearcher::RelationSet m_secondRelations;
    std::vector<AEValueExpr*>& m_firstKeys;
    std::vector<AEValueExpr*>& m_secondKeys;
    std::vector<AEComparison*>& m_comparisons;
    ICellComparatorFactory* m_comparators;
};

} // namespace SQLEngine
} // namespace Tavro
