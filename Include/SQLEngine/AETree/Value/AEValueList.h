#pragma once

#include "SQLEngine/AETree/AENodeListT.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"

namespace Tavro {
namespace SQLEngine {

// An ordered list of values, itself a shared object.
class AEValueList : public AENodeListT<AENode, AEValueExpr>, public Support::UnsafeSharedObject
{
public:
    AEValueList() = default;
    AEValueList(const AEValueList& in_other) = default;

    AE_DECLARE_NODE_OPERATIONS();

    AEValueList* GetAsValueList() override { return this; }
    const AEValueList* GetAsValueList() const override { return this; }

    // Another value list with as many elements.
    bool IsEqual(const AENode* in_another) const override;
};

} // namespace SQLEngine
} // namespace Tavro
