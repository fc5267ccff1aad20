#pragma once

namespace Tavro {
namespace Drune {

// Reads the values of one result column; one per column, owned by the
// execution context.
class IDruneDataRetriever
{
public:
    virtual ~IDruneDataRetriever();
};

} // namespace Drune
} // namespace Tavro
