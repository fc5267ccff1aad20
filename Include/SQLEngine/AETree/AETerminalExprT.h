#pragma once

#include "SQLEngine/AETree/AENode.h"
#include "SQLEngine/SESqlEngineException.h"

#include <cstddef>

namespace Tavro {
namespace SQLEngine {

// A node without children over its kind base.
template <class KindBase>
class AETerminalExprT : public KindBase
{
public:
    size_t GetChildCount() const override { return 0; }
    AENode* GetChild(size_t) override { SETHROW_INVALID_ARG_IN("../../../Include/SQLEngine/AETree/AETerminalExprT"); }
    const AENode* GetChild(size_t) const override { SETHROW_INVALID_ARG_IN("../../../Include/SQLEngine/AETree/AETerminalExprT"); }

protected:
    AETerminalExprT() = default;
    AETerminalExprT(const AETerminalExprT&) = default;
    AETerminalExprT& operator=(const AETerminalExprT&) = delete;
};

} // namespace SQLEngine
} // namespace Tavro
