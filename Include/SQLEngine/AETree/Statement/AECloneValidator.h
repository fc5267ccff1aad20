#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"

#include <map>

// The node kinds clone validation walks, with when the copied node is
// registered under its source (BEFORE or AFTER its children, or NEVER) and
// which of its children it walks: ALL in child order, the OPERAND (child 0)
// alone, ALL from the LAST child to the first, or NONE.
//
// A node is registered before the children that read from it: a relation's
// operands come before the lists and conditions that hold its column
// references, so a correlated reference inside a subquery finds the enclosing
// tables already registered; a subquery registers itself only after its own
// inside. The rows a DML statement modified are walked statement first, so
// the returned columns find the statement's table. Sort keys and the values
// of TOP and of a top-N sort are not walked. A cast function reaches
// VisitScalarFn through the base visitor. Every kind not listed (MERGE, PIVOT,
// UNPIVOT, their value nodes, DDL without a query, and the statements without
// a node class) is refused by the visitor's DefaultVisit, and EXCEPT and
// INTERSECT by their own operations.
#define AE_CLONE_VALIDATED_NODES(X)                            \
    X(AETable, VisitTable, BEFORE, NONE)                       \
    X(AETableConstructor, VisitTableConstructor, BEFORE, ALL)  \
    X(AEUnion, VisitUnion, BEFORE, ALL)                        \
    X(AEAggregate, VisitAggregate, BEFORE, ALL)                \
    X(AESubQuery, VisitSubQuery, AFTER, ALL)                   \
    X(AEAnd, VisitAnd, NEVER, ALL)                             \
    X(AEOr, VisitOr, NEVER, ALL)                               \
    X(AENot, VisitNot, NEVER, ALL)                             \
    X(AEExistsPredicate, VisitExistsPredicate, NEVER, ALL)     \
    X(AENullPredicate, VisitNullPredicate, NEVER, ALL)         \
    X(AEComparison, VisitComparison, NEVER, ALL)               \
    X(AEQuantifiedComparison, VisitQuantifiedComparison, NEVER, ALL) \
    X(AEInPredicate, VisitInPredicate, NEVER, ALL)             \
    X(AELikePredicate, VisitLikePredicate, NEVER, ALL)         \
    X(AECrossJoin, VisitCrossJoin, NEVER, ALL)                 \
    X(AEJoin, VisitJoin, NEVER, ALL)                           \
    X(AEProject, VisitProject, NEVER, ALL)                     \
    X(AESelect, VisitSelect, NEVER, ALL)                       \
    X(AEDistinct, VisitDistinct, NEVER, OPERAND)               \
    X(AETop, VisitTop, NEVER, OPERAND)                         \
    X(AESort, VisitSort, NEVER, OPERAND)                       \
    X(AETopNSort, VisitTopNSort, NEVER, OPERAND)               \
    X(AEProcedure, VisitProcedure, NEVER, ALL)                 \
    X(AENativeRelationalExpr, VisitNativeRelationalExpr, NEVER, ALL) \
    X(AENativeValueExpr, VisitNativeValueExpr, NEVER, ALL)     \
    X(AEInsertionTable, VisitInsertionTable, NEVER, ALL)       \
    X(AEValueList, VisitValueList, NEVER, ALL)                 \
    X(AESetClauseList, VisitSetClauseList, NEVER, ALL)         \
    X(AEAdd, VisitAdd, NEVER, ALL)                             \
    X(AESubtract, VisitSubtract, NEVER, ALL)                   \
    X(AEMultiply, VisitMultiply, NEVER, ALL)                   \
    X(AEDivide, VisitDivide, NEVER, ALL)                       \
    X(AENegate, VisitNegate, NEVER, ALL)                       \
    X(AERename, VisitRename, NEVER, ALL)                       \
    X(AEAggrFunction, VisitAggrFunction, NEVER, ALL)           \
    X(AECustomAggregateFn, VisitCustomAggregateFn, NEVER, ALL) \
    X(AEScalarFn, VisitScalarFn, NEVER, ALL)                   \
    X(AECustomScalarFn, VisitCustomScalarFn, NEVER, ALL)       \
    X(AESearchedCase, VisitSearchedCase, NEVER, ALL)           \
    X(AESimpleCase, VisitSimpleCase, NEVER, ALL)               \
    X(AESearchedWhenClause, VisitSearchedWhenClause, NEVER, ALL) \
    X(AESimpleWhenClause, VisitSimpleWhenClause, NEVER, ALL)   \
    X(AESetClause, VisitSetClause, NEVER, ALL)                 \
    X(AEValueSubQuery, VisitValueSubQuery, NEVER, ALL)         \
    X(AEBooleanValueExpr, VisitBooleanValue, NEVER, ALL)       \
    X(AEQuery, VisitQuery, NEVER, ALL)                         \
    X(AECreateTableAsSelect, VisitCreateTableAsSelect, NEVER, ALL) \
    X(AEProcedureCall, VisitProcedureCall, NEVER, ALL)         \
    X(AEInsert, VisitInsert, NEVER, ALL)                       \
    X(AEInsertDefaults, VisitInsertDefaults, NEVER, ALL)       \
    X(AESearchedDelete, VisitSearchedDelete, NEVER, ALL)       \
    X(AESearchedUpdate, VisitSearchedUpdate, NEVER, ALL)       \
    X(AESearchedUpsert, VisitSearchedUpsert, NEVER, ALL)       \
    X(AEModifiedRows, VisitModifiedRows, NEVER, LAST_TO_FIRST) \
    X(AEBooleanTrue, VisitBooleanTrue, NEVER, NONE)            \
    X(AEDummyTable, VisitDummyTable, NEVER, NONE)              \
    X(AELiteral, VisitLiteral, NEVER, NONE)                    \
    X(AEIntervalLiteral, VisitIntervalLiteral, NEVER, NONE)    \
    X(AENull, VisitNull, NEVER, NONE)                          \
    X(AEParameter, VisitParameter, NEVER, NONE)                \
    X(AEDefault, VisitDefault, NEVER, NONE)                    \
    X(AECountStarAggrFunction, VisitCountStarAggrFunction, NEVER, NONE) \
    X(AERelationshipColumn, VisitRelationshipColumn, NEVER, NONE)

namespace Tavro {
namespace SQLEngine {

class AERelationalExpr;

// Repairs a freshly copied statement tree: the copied column references still
// point at the relations of the source, and the validator walks the copy to
// re-point them at the copied relations, each found through the source it was
// copied from (its origin). One validator serves one Validate call; when it
// raises, the copy is half re-pointed and the caller destroys it.
class AECloneValidator : public AENodeVisitor
{
public:
    // STRICT: every reference must read a relation of the copied tree, as a
    // whole statement's copy does. LEAVE_OUTER_REFERENCES: references to
    // relations outside the copied subtree (the enclosing query of a copied
    // operand) keep reading them.
    enum Mode
    {
        STRICT,
        LEAVE_OUTER_REFERENCES
    };

    explicit AECloneValidator(Mode in_mode = STRICT) : m_mode(in_mode) {}
    ~AECloneValidator() override;

    AECloneValidator(const AECloneValidator&) = delete;
    AECloneValidator& operator=(const AECloneValidator&) = delete;

    // Walks the subtree of the node, which must not be null.
    void Validate(AENode* io_node);

    // Registers a copied relation under the source it was copied from (its
    // origin). A relation without origin raises the invalid-argument error; a
    // source registered twice is a broken walk (assertion).
    void CacheClone(AERelationalExpr* in_clone);

    // The copy registered for a source relation. A source not registered in
    // this walk (outside the copied tree, or not yet reached) raises
    // SELogicErrorException.
    AERelationalExpr* GetClone(const AERelationalExpr* in_source) const;

#define AE_DECLARE_CLONE_VISIT(Class, Operation, Registration, Children) void Operation(Class* in_node) override;
    AE_CLONE_VALIDATED_NODES(AE_DECLARE_CLONE_VISIT)
#undef AE_DECLARE_CLONE_VISIT

    // Re-pointed to the copy of the relation they read; a reference without
    // relation raises AEInvalidAetException.
    void VisitColumn(AEColumn* in_node) override;
    void VisitProxyColumn(AEProxyColumn* in_node) override;

    // Refused with the invalid-operation error naming the operation.
    void VisitExcept(AEExcept* in_node) override;
    void VisitIntersect(AEIntersect* in_node) override;

private:
    enum class Registration
    {
        NEVER,
        BEFORE,
        AFTER
    };
    enum class Children
    {
        ALL,
        OPERAND,
        LAST_TO_FIRST,
        NONE
    };

    void Walk(AENode* in_node, Registration in_registration, Children in_children);
    // The copy a reference met in the walk must read: the one registered for
    // the relation it reads, or that relation itself when it is a registered
    // copy already (a statement whose own clone was validated, as the one
    // below the rows it modified). No relation raises AEInvalidAetException,
    // any other relation SELogicErrorException.
    AERelationalExpr* GetTarget(const AERelationalExpr* in_relation) const;
    // Null when the source is not registered.
    AERelationalExpr* FindClone(const AERelationalExpr* in_source) const;
    void WalkChildren(AENode& in_node, Children in_children);

    Mode m_mode;
    // Source to copy; neither side is owned.
    std::map<const AERelationalExpr*, AERelationalExpr*> m_cloneMap;
};

} // namespace SQLEngine
} // namespace Tavro
