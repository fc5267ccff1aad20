#pragma once

#include "SQLEngine/AETree/AEBinaryExprT.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"

namespace Tavro {
namespace SQLEngine {

using AEBinaryBooleanOperands = AEBinaryExprT<AEBooleanExpr, AEBooleanExpr, AEBooleanExpr>;

// The base of the two connectives: a left (child 0) and a right (child 1)
// condition, both owned and never null. Equivalence keeps the operands'
// order: a AND b is not b AND a.
class AEBinaryBooleanExpr : public AEBinaryBooleanOperands
{
public:
    bool IsBinaryBooleanExpr() const override { return true; }
    AE_DOWNCAST_TO_SELF(AEBinaryBooleanExpr, GetAsBinaryBooleanExpr)

protected:
    // Takes both conditions; a null one frees the other and raises the
    // invalid-argument error.
    AEBinaryBooleanExpr(Support::AutoPtr<AEBooleanExpr> in_left, Support::AutoPtr<AEBooleanExpr> in_right)
        : AEBinaryBooleanOperands(std::move(in_left), std::move(in_right))
    {
    }
    AEBinaryBooleanExpr(const AEBinaryBooleanExpr&) = default;
};

} // namespace SQLEngine
} // namespace Tavro

// A connective over AEBinaryBooleanExpr with its own kind cast.
#define AE_DECLARE_BINARY_BOOLEAN_CLASS(Class, Downcast)                                         \
    class Class : public AEBinaryBooleanExpr                                                     \
    {                                                                                            \
    public:                                                                                      \
        Class(Support::AutoPtr<AEBooleanExpr> in_left, Support::AutoPtr<AEBooleanExpr> in_right) \
            : AEBinaryBooleanExpr(std::move(in_left), std::move(in_right))                       \
        {                                                                                        \
        }                                                                                        \
        Class(const Class&) = default;                                                           \
        AE_DECLARE_NODE_OPERATIONS();                                                            \
        AE_DOWNCAST_TO_SELF(Class, Downcast)                                             \
    };
