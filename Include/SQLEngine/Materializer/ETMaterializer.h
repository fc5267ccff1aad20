#pragma once

#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

class AEStatement;
class DSIExtExecutorContext;
class ETStatement;
class IFunctorFactory;

// Builds the execution tree of one optimized algebraic statement for the
// executor context it was made with. The nodes it builds read the context
// (warning listener, data-engine settings) and the driver's functor factory
// through it.
class ETMaterializer
{
public:
    // The context must not be null (an internal assertion). The functor
    // factory is taken once, from the data engine's custom behaviours.
    explicit ETMaterializer(DSIExtExecutorContext* in_executorContext);
    virtual ~ETMaterializer();

    ETMaterializer(const ETMaterializer&) = delete;
    ETMaterializer& operator=(const ETMaterializer&) = delete;

    // The execution tree of an optimized statement, held by the caller
    // alone; it creates the parameter records the statement then lists.
    // Building the trees of the statement kinds comes with the materializer
    // proper: until then the base raises SE_ERR_OPT_FEAT_NOT_IMPL.
    virtual Support::SharedPtr<ETStatement> Materialize(AEStatement* in_statement);

    DSIExtExecutorContext* GetExecutorContext() const { return m_executorContext; }
    // The driver's functors for comparisons of its own types; may be null.
    IFunctorFactory* GetFunctorFactory() const { return m_functorFactory; }

private:
    DSIExtExecutorContext* m_executorContext;
    IFunctorFactory* m_functorFactory;
};

} // namespace SQLEngine
} // namespace Tavro
