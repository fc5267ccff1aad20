#pragma once

namespace Tavro {
namespace SQLEngine {

// Told of each input row the distinct operator reads while it collects a
// run, while the input stands on that row, so that the listener can read it.
class ETRowListener
{
public:
    virtual ~ETRowListener() = default;

    virtual void OnNewRow() = 0;
};

} // namespace SQLEngine
} // namespace Tavro
