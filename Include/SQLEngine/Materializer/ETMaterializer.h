#pragma once

namespace Tavro {
namespace SQLEngine {

class DSIExtExecutorContext;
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

    DSIExtExecutorContext* GetExecutorContext() const { return m_executorContext; }
    // The driver's functors for comparisons of its own types; may be null.
    IFunctorFactory* GetFunctorFactory() const { return m_functorFactory; }

private:
    DSIExtExecutorContext* m_executorContext;
    IFunctorFactory* m_functorFactory;
};

} // namespace SQLEngine
} // namespace Tavro
