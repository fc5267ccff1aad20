#pragma once

namespace Tavro {
namespace SQLEngine {

class AEBooleanExpr;

// A conjunct of an enclosing filter or join condition offered to a subtree;
// the subtree marks it when it applies the conjunct itself.
class IPushDownFilter
{
public:
    virtual ~IPushDownFilter() = default;

    virtual AEBooleanExpr* GetFilter() = 0;
    virtual void SetIsPushedDown() = 0;
    virtual bool WasPushedDown() = 0;
};

} // namespace SQLEngine
} // namespace Tavro
