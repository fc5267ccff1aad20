#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AESqlTypesLookupTable.h"
#include "SQLEngine/AETree/Relational/AEBinaryRelationalExpr.h"
#include "SQLEngine/SESqlError.h"

namespace Tavro {
namespace DSI {
class DSIResultSetColumns;
} // namespace DSI

namespace SQLEngine {

class ICoercionHandler;

// UNION, EXCEPT and INTERSECT of two query expressions (children 0 and 1,
// owned), with or without ALL. Unlike a join, a set operation has columns of
// its own: each is the coercion of the operands' columns at its position,
// named like the left one, worked out when the node is made (a copy works
// them out again from its copied operands). Replacing an operand later does
// not change them.
class AESetOperation : public AEBinaryRelationalExpr
{
public:
    ~AESetOperation() override;

    bool IsAllOptPresent() const { return m_allOption; }
    // The result columns do not depend on the option.
    void SetAllOptPresent(bool in_allOption) { m_allOption = in_allOption; }

    ICoercionHandler& GetCoercionHandler() const { return *m_handler; }

    uint16_t GetColumnCount() const override;
    // An index at or beyond the count raises the invalid-argument error.
    DSI::IColumn* GetColumn(uint16_t in_index) const override;
    // Both operands deliver their column in_column into result column
    // in_column: the left is told, then the right.
    void SetDataNeeded(uint16_t in_column, bool in_isNeeded) override;

protected:
    // Both operands must be present, else the invalid-argument error. The
    // handler (not owned) must not be null.
    AESetOperation(ICoercionHandler* in_handler, Support::AutoPtr<AERelationalExpr> in_left,
                   Support::AutoPtr<AERelationalExpr> in_right, bool in_allOption);
    // Clones of both operands and the same option and handler; the derived
    // class works the columns out again.
    AESetOperation(const AESetOperation& in_other);

    // Replaces the result columns by the coercion of the operands' columns
    // under the operator's lookup code; a pair without a common type raises
    // in_errorKind.
    void InitializeMetadata(AELookupTableCode in_code, SESqlErrorType in_errorKind);

private:
    bool m_allOption;
    ICoercionHandler* m_handler;
    Support::AutoPtr<DSI::DSIResultSetColumns> m_columns;
};

// What sets the three operators apart: the class, its node type, the lookup
// code of its column types, the error for a column pair without a common
// type, the visitor operation and the typed accessor.
#define AE_SET_OPERATION_KINDS(X)                                                                           \
    X(AEUnion, AE_NT_RX_UNION, AE_LTC_UNION, SE_ERR_INCOMP_UNION_COLUMN_TYPES, VisitUnion, GetAsUnion)     \
    X(AEExcept, AE_NT_RX_EXCEPT, AE_LTC_EXCEPT, SE_ERR_INCOMP_EXCEPT_COLUMN_TYPES, VisitExcept, GetAsExcept) \
    X(AEIntersect, AE_NT_RX_INTERSECT, AE_LTC_INTERSECT, SE_ERR_INCOMP_INTERSECT_COLUMN_TYPES, VisitIntersect, \
      GetAsIntersect)

// The part of a set operator's class that the table decides.
#define AE_DECLARE_SET_OPERATION_KIND(Class, Cast)                                  \
    Class(const Class& in_other);                                                   \
    AE_DECLARE_NODE_OPERATIONS();                                                   \
    AE_DOWNCAST_TO_SELF(Class, Cast)                                                \
    /* Works the columns out again from the operands' columns as they are now, */ \
    /* once markers among them took the types of the columns they fill. */         \
    void Retype() { InitializeMetadata(); }                                         \
                                                                                    \
private:                                                                            \
    void InitializeMetadata();                                                      \
                                                                                    \
public:

class AEUnion : public AESetOperation
{
public:
    // The handler must not be null. Operands whose columns have no common
    // type raise SE_ERR_INCOMP_UNION_COLUMN_TYPES and are deleted.
    AEUnion(ICoercionHandler* in_handler, Support::AutoPtr<AERelationalExpr> in_left,
            Support::AutoPtr<AERelationalExpr> in_right, bool in_allOption);
    AE_DECLARE_SET_OPERATION_KIND(AEUnion, GetAsUnion)
};

class AEExcept : public AESetOperation
{
public:
    // As AEUnion, raising SE_ERR_INCOMP_EXCEPT_COLUMN_TYPES.
    AEExcept(ICoercionHandler* in_handler, Support::AutoPtr<AERelationalExpr> in_left,
             Support::AutoPtr<AERelationalExpr> in_right, bool in_allOption);
    AE_DECLARE_SET_OPERATION_KIND(AEExcept, GetAsExcept)
};

class AEIntersect : public AESetOperation
{
public:
    // As AEUnion, raising SE_ERR_INCOMP_INTERSECT_COLUMN_TYPES.
    AEIntersect(ICoercionHandler& in_handler, Support::AutoPtr<AERelationalExpr> in_left,
                Support::AutoPtr<AERelationalExpr> in_right, bool in_allOption);
    AE_DECLARE_SET_OPERATION_KIND(AEIntersect, GetAsIntersect)
};

#undef AE_DECLARE_SET_OPERATION_KIND

} // namespace SQLEngine
} // namespace Tavro
