#pragma once

namespace Tavro {
namespace SQLEngine {

class AEStatement;

// The base of the optimizer and its passes: each rewrites a statement's
// algebraic tree in place.
class AEOptimizer
{
public:
    virtual ~AEOptimizer();

    virtual void Optimize(AEStatement* io_statement) = 0;

protected:
    AEOptimizer() = default;
    AEOptimizer(const AEOptimizer&) = default;
    AEOptimizer& operator=(const AEOptimizer&) = default;
};

} // namespace SQLEngine
} // namespace Tavro
