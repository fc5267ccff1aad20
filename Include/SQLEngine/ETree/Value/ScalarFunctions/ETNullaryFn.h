#pragma once

#include "SQLEngine/ETree/Value/ETScalarFn.h"

namespace Tavro {
namespace SQLEngine {

// The base of the functions without arguments: nothing to open, close or
// reset, and always open.
class ETNullaryFn : public ETScalarFn
{
public:
    void Close() override {}
    bool IsOpen() override { return true; }
    void Open() override {}

protected:
    ETNullaryFn() = default;
};

} // namespace SQLEngine
} // namespace Tavro
