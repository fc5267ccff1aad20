#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Value/AENegate.h"
#include "SQLEngine/AETree/Value/AEUnaryValueExpr.h"

namespace Tavro {
namespace SQLEngine {

// A value with an alias (AS name); its operand is child 0.
class AERename : public AEUnaryValueExpr
{
public:
    AERename(Support::SharedPtr<AEValueExpr> in_operand, const Support::tavro_wstring& in_name);
    AERename(const AERename&) = default;

    AE_DECLARE_NODE_OPERATIONS();

    using AEValueExpr::GetName;
    const Support::tavro_wstring& GetName() const { return m_name; }
    void SetName(const Support::tavro_wstring& in_name);

private:
    Support::tavro_wstring m_name;
};

} // namespace SQLEngine
} // namespace Tavro
