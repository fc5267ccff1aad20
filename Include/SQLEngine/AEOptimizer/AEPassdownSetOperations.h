#pragma once

#include "Support/AutoPtr.h"

namespace Tavro {
namespace SQLEngine {

class AEExcept;
class AEIntersect;
class AERelationalExpr;
class AEUnion;
class DSIExtOperationHandlerFactory;

// Offers a set operation of two driver tables to the driver. Both operands
// must be tables (else the logic error: the caller passes them down first).
// The answer is the table over the driver's result, named like the left
// operand, or nothing when it declines.
class AEPassdownUnion
{
public:
    // The factory is not owned; a null one is the caller's error.
    explicit AEPassdownUnion(DSIExtOperationHandlerFactory* in_factory);
    Support::AutoPtr<AERelationalExpr> Passdown(AEUnion* in_node);

private:
    DSIExtOperationHandlerFactory* m_factory;
};

class AEPassdownExcept
{
public:
    explicit AEPassdownExcept(DSIExtOperationHandlerFactory* in_factory);
    Support::AutoPtr<AERelationalExpr> Passdown(AEExcept* in_node);

private:
    DSIExtOperationHandlerFactory* m_factory;
};

class AEPassdownIntersect
{
public:
    explicit AEPassdownIntersect(DSIExtOperationHandlerFactory* in_factory);
    Support::AutoPtr<AERelationalExpr> Passdown(AEIntersect* in_node);

private:
    DSIExtOperationHandlerFactory* m_factory;
};

} // namespace SQLEngine
} // namespace Tavro
