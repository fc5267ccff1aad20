/*
 * Declares a constant's node that holds no state of its own, inheriting the empty Open and Close
 * and supplying just its log string and retrieval.
 */
#pragma once

#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETNullaryFn.h"

namespace Tavro {
namespace SQLEngine {

// PI(): SE_PI.
class ETPiFn final : public ETNullaryFn
{
public:
    ETPiFn() = default;

    Support::tavro_wstring GetLogString() const override;
    bool RetrieveData(ETDataRequest& io_request) override;
};

} // namespace SQLEngine
} // namespace Tavro
