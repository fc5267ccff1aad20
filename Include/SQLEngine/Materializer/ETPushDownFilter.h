#pragma once

#include "SQLEngine/Materializer/IPushDownFilter.h"

namespace Tavro {
namespace SQLEngine {

// One conjunct offered down, owned by the algebraic tree; its mark moves
// only from not taken to taken.
class ETPushDownFilter : public IPushDownFilter
{
public:
    // A null conjunct raises the invalid-argument error.
    explicit ETPushDownFilter(AEBooleanExpr* in_filter);

    AEBooleanExpr* GetFilter() override { return m_filter; }
    void SetIsPushedDown() override { m_isPushedDown = true; }
    bool WasPushedDown() override { return m_isPushedDown; }

private:
    AEBooleanExpr* m_filter;
    bool m_isPushedDown;
};

} // namespace SQLEngine
} // namespace Tavro
