#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "Support/AutoPtr.h"

namespace Tavro {
namespace SQLEngine {

// A search condition standing where a value is expected (a comparison in a
// select list, a condition as a function argument): its only child is the
// condition, and its value, typed SQL bit, is the condition's truth value.
class AEBooleanValueExpr : public AEValueExpr
{
public:
    // Takes the condition, which must not be null, and attaches it.
    explicit AEBooleanValueExpr(Support::AutoPtr<AEBooleanExpr> in_condition);
    // Holds a copy of the other node's condition.
    AEBooleanValueExpr(const AEBooleanValueExpr& in_other);
    ~AEBooleanValueExpr() override;

    AE_DECLARE_NODE_OPERATIONS();
    AE_VALUE_DOWNCAST_TO_SELF(AEBooleanValueExpr, GetAsBooleanValueExpr)

    size_t GetChildCount() const override { return 1; }
    AENode* GetChild(size_t in_index) override;
    const AENode* GetChild(size_t in_index) const override;
    // Requires the condition and the type, then validates the condition.
    void Validate() override;

    AEBooleanExpr* GetBooleanExpr() const { return m_condition.Get(); }
    // Puts the new condition (not null) in place and deletes the old one.
    void ReplaceBooleanExpr(Support::AutoPtr<AEBooleanExpr> in_condition);

private:
    void Attach(Support::AutoPtr<AEBooleanExpr> in_condition);

    Support::AutoPtr<AEBooleanExpr> m_condition;
};

} // namespace SQLEngine
} // namespace Tavro
