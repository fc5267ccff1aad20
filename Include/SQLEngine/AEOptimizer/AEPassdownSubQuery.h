#pragma once

namespace Tavro {
namespace SQLEngine {

class AESubQuery;
class AEValueSubQuery;
class DSIExtOperationHandlerFactory;

// Offers the query of an uncorrelated subquery to the driver and puts the
// driver's table in its place. A correlated subquery depends on the outer
// row and is never offered.
class AEPassdownSubQuery
{
public:
    // The factory is not owned; a null one is the caller's error.
    explicit AEPassdownSubQuery(DSIExtOperationHandlerFactory* in_factory);

    // A subquery of IN, EXISTS or a quantified comparison: a taken query
    // becomes the predicate's table. A table of another shape than the
    // predicate reads (more than one column under IN or a comparison) is
    // taken as a decline.
    void Passdown(AESubQuery* io_subQuery);
    // A scalar subquery keeps its node; a taken query becomes its operand.
    void Passdown(AEValueSubQuery* io_subQuery);

private:
    DSIExtOperationHandlerFactory* m_factory;
};

} // namespace SQLEngine
} // namespace Tavro
