#pragma once

#include "SQLEngine/AEOptimizer/AEOptimizer.h"

#include <cstdint>

namespace Tavro {
namespace SQLEngine {

class DSIExtExecutorContext;

// The optimizer's one entry, made for one execution of a statement just
// before its execution tree is materialized. The passes (De Morgan, join
// reordering and filter placement, value simplification, pass-down to the
// driver) come with the optimizer proper; until then the tree is left as
// the builder made it, which the materializer executes as it stands.
class AETavroOptimizer : public AEOptimizer
{
public:
    // A null context is an internal assertion.
    AETavroOptimizer(DSIExtExecutorContext* in_executorContext, uint64_t in_numParamSets);
    ~AETavroOptimizer() override;

    void Optimize(AEStatement* io_statement) override;

    uint64_t GetNumParamSets() const { return m_numParamSets; }

private:
    DSIExtExecutorContext* m_executorContext;
    uint64_t m_numParamSets;
};

} // namespace SQLEngine
} // namespace Tavro
