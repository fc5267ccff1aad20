#pragma once

#include "SQLEngine/ETree/ETBoolean.h"
#include "SQLEngine/ETree/ETNode.h"

namespace Tavro {
namespace SQLEngine {

// A condition evaluated row by row. Held by its one owner through an AutoPtr.
class ETBooleanExpr : public ETExpr
{
public:
    virtual void Close() = 0;
    virtual bool IsOpen() = 0;
    // Nothing by default.
    virtual void Reset();
    virtual void Open() = 0;
    virtual ETBoolean Evaluate() = 0;

protected:
    ETBooleanExpr() = default;
};

} // namespace SQLEngine
} // namespace Tavro
