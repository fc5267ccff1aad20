#pragma once

#include "SQLEngine/ETree/Value/ScalarFunctions/ETNullaryFn.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETScalarFnDeclaration.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETUnaryFnT.h"

namespace Tavro {
namespace SQLEngine {

// The RAND functions draw from the process-wide pseudo-random generator
// (seeded with the time when the driver starts), scaled by 2147483647.0 to
// 0 to 1, under one process-wide lock, so that no draw of another node comes
// between a seeding and its draw.

// RAND(): one value drawn at every Open, delivered on every row until the
// next Open.
class ETRand0Fn final : public ETNullaryFn
{
public:
    ETRand0Fn() = default;

    Support::tavro_wstring GetLogString() const override;
    void Open() override;
    bool RetrieveData(ETDataRequest& io_request) override;

private:
    double m_value = 0.0;
};

// RAND(seed): seeds the generator with the seed's 32 bits and draws, on
// every row, so one seed always gives one value.
class ETRand1Fn final : public ETUnaryFnT<int>
{
    ET_DECLARE_SCALAR_FN_MEMBERS(ETRand1Fn);
};

} // namespace SQLEngine
} // namespace Tavro
