#pragma once

#include "SQLEngine/AETree/AENode.h"

namespace Tavro {
namespace SQLEngine {

// Base of the nodes that produce a result (relations).
class AEQueryOperation : public AENode
{
public:
    bool IsQueryOperation() const override { return true; }
    AEQueryOperation* GetAsQueryOperation() override { return this; }
    const AEQueryOperation* GetAsQueryOperation() const override { return this; }
};

} // namespace SQLEngine
} // namespace Tavro
