#pragma once

#include "SQLEngine/AEOptimizer/AEOptimizer.h"

namespace Tavro {
namespace SQLEngine {

class AEStatement;
class DSIExtOperationHandlerFactory;

// Offers the relational operators of a statement, bottom-up, to the driver's
// operation handlers, and puts the driver's table in place of every operator
// it takes. For DELETE, UPDATE and UPSERT the search condition is offered as
// a filter on the target table.
class AEPassdownOpOptimizer : public AEOptimizer
{
public:
    // The factory is not owned; a null one is the caller's error (the
    // process ends).
    explicit AEPassdownOpOptimizer(DSIExtOperationHandlerFactory* in_factory);
    ~AEPassdownOpOptimizer() override;

    // A null statement is the caller's error (the process ends).
    void Optimize(AEStatement* io_statement) override;

private:
    void PassdownQuery(AEStatement* io_query);
    void PassdownInsert(AEStatement* io_insert);

    DSIExtOperationHandlerFactory* m_factory;
};

} // namespace SQLEngine
} // namespace Tavro
