#pragma once

#include "SQLEngine/AETree/AENode.h"
#include "Support/AutoPtr.h"

namespace Tavro {
namespace DSI {
class DSIColumnMetadata;
} // namespace DSI
namespace Support {
class SqlTypeMetadata;
} // namespace Support

namespace SQLEngine {

class ETBooleanExpr;

// The boolean kinds a condition can be cast to, with the operation's name a
// failed cast reports.
#define AE_BOOLEAN_EXPR_DOWNCASTS(X)                                         \
    X(AEBinaryBooleanExpr, GetAsBinaryBooleanExpr, "GetAsBinaryBooleanExpr") \
    X(AEAnd, GetAsAnd, "GetAsAnd")                                           \
    X(AEBooleanTrue, GetAsBooleanTrue, "GetAsBooleanTrue")                   \
    X(AEComparison, GetAsComparison, "GetAsComparison")                      \
    X(AEExistsPredicate, GetAsExistsPredicate, "GetAsExistsPredicate")       \
    X(AEInPredicate, GetAsInPredicate, "GetAsInPredicate")                   \
    X(AELikePredicate, GetAsLikePredicate, "GetAsLikePredicate")             \
    X(AENot, GetAsNot, "GetAsNot")                                           \
    X(AENullPredicate, GetAsNullPredicate, "GetAsNullPredicate")             \
    X(AEOr, GetAsOr, "GetAsOr")                                              \
    X(AEQuantifiedComparison, GetAsQuantifiedComparison, "GetAsQuantifiedComparison")

#define AE_DECLARE_BOOLEAN_CLASS(Class, Operation, Name) class Class;
AE_BOOLEAN_EXPR_DOWNCASTS(AE_DECLARE_BOOLEAN_CLASS)
#undef AE_DECLARE_BOOLEAN_CLASS

// Base of conditions (WHERE, HAVING and ON conditions, searched WHEN, the
// filters the optimizer moves). A predicate owns the type its operands are
// compared in and the column attributes that go with it; the optimizer marks
// a condition it has already placed; the materializer links the execution
// node it built for the condition, which the link never owns.
class AEBooleanExpr : public AENode
{
public:
    ~AEBooleanExpr() override;

    bool IsBooleanExpr() const override { return true; }
    AEBooleanExpr* GetAsBooleanExpr() override { return this; }
    const AEBooleanExpr* GetAsBooleanExpr() const override { return this; }

    virtual bool IsBinaryBooleanExpr() const { return false; }
    virtual bool IsPredicate() const { return false; }

    // Each takes ownership of what it is given and deletes what was held,
    // unless it is given the pointer it holds already; null leaves none.
    virtual void SetMetadata(Support::SqlTypeMetadata* in_metadata);
    virtual Support::SqlTypeMetadata* GetMetadata();
    virtual void SetColumnMetadata(DSI::DSIColumnMetadata* in_columnMetadata);
    virtual DSI::DSIColumnMetadata* GetColumnMetadata();
    virtual const DSI::DSIColumnMetadata* GetColumnMetadata() const;

    virtual void SetHasBeenOptimized(bool in_hasBeenOptimized);
    virtual bool HasBeenOptimized() const;

    // Each raises the invalid-operation error unless the condition is of that
    // kind.
#define AE_DECLARE_BOOLEAN_DOWNCAST(Class, Operation, Name) \
    virtual Class* Operation();                             \
    virtual const Class* Operation() const;
    AE_BOOLEAN_EXPR_DOWNCASTS(AE_DECLARE_BOOLEAN_DOWNCAST)
#undef AE_DECLARE_BOOLEAN_DOWNCAST

    // Replaces the link to the execution node without deleting anything; a
    // null node raises the invalid-argument error and keeps the link.
    void SetMaterializedExpr(ETBooleanExpr* in_expr);
    ETBooleanExpr* GetMaterializedExpr() const
    {
        return m_materializedExpr;
    }
    // Forgets the execution node of an earlier materialization.
    void ClearMaterializedExpr()
    {
        m_materializedExpr = nullptr;
    }

protected:
    AEBooleanExpr();
    // A copy owns copies of the metadata, keeps the optimized flag and is
    // linked to no execution node.
    AEBooleanExpr(const AEBooleanExpr& in_other);
    AEBooleanExpr& operator=(const AEBooleanExpr&) = delete;

private:
    Support::AutoPtr<Support::SqlTypeMetadata> m_metadata;
    Support::AutoPtr<DSI::DSIColumnMetadata> m_columnMetadata;
    bool m_hasBeenOptimized;
    ETBooleanExpr* m_materializedExpr;
};

} // namespace SQLEngine
} // namespace Tavro
