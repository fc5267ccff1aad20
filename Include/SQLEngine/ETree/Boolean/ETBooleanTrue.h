#pragma once

#include "SQLEngine/ETree/ETBooleanExpr.h"

namespace Tavro {
namespace SQLEngine {

// The condition that always holds; it has no children and no state.
class ETBooleanTrue : public ETBooleanExpr
{
public:
    ETBooleanTrue() = default;

    ET_DECLARE_NODE_OPERATIONS();
    size_t GetChildCount() const override;
    // Raises the invalid-operation error ("GetChild") for every index.
    ETNode* GetChild(size_t in_index) override;
    void Close() override;
    bool IsOpen() override;
    void Reset() override;
    void Open() override;
    ETBoolean Evaluate() override;
};

} // namespace SQLEngine
} // namespace Tavro
