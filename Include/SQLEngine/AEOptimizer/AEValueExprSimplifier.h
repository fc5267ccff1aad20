#pragma once

#include "SQLEngine/AEOptimizer/AEOptimizer.h"

namespace Tavro {
namespace SQLEngine {

// Simplifies value expressions the engine would otherwise evaluate row by
// row: COUNT(ALL literal) counts every row, so it becomes COUNT(*). COUNT of
// DISTINCT literal is one (or none) and COUNT(NULL) is zero, so both stay.
class AEValueExprSimplifier : public AEOptimizer
{
public:
    AEValueExprSimplifier() = default;
    ~AEValueExprSimplifier() override;

    // A null statement is the caller's error (the process ends).
    void Optimize(AEStatement* io_statement) override;
};

} // namespace SQLEngine
} // namespace Tavro
