#pragma once

#include "SQLEngine/AETree/AEOperandHolders.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"

namespace Tavro {
namespace SQLEngine {

// The values of a row limit, TOP n [PERCENT] or LIMIT skip, n, as a top or
// top-N sort node holds them: one reference on each value, both attached to
// the node. A copy holds copies of the values, still unattached.
class AERowLimit
{
public:
    AERowLimit(Support::SharedPtr<AEValueExpr> in_skipValue, Support::SharedPtr<AEValueExpr> in_topValue,
               bool in_isPercent)
        : m_skipValue(std::move(in_skipValue)), m_topValue(std::move(in_topValue)), m_isPercent(in_isPercent)
    {
    }
    AERowLimit(const AERowLimit& in_other)
        : m_skipValue(AEOperandHolders::CloneInto(in_other.m_skipValue)),
          m_topValue(AEOperandHolders::CloneInto(in_other.m_topValue)),
          m_isPercent(in_other.m_isPercent)
    {
    }
    AERowLimit& operator=(const AERowLimit&) = delete;

    void AttachTo(AENode* in_holderNode) { AEOperandHolders::Reparent(in_holderNode, m_skipValue, m_topValue); }
    // The values may live on in their other holders, detached from the node.
    void ReleaseFrom(const AENode* in_holderNode)
    {
        AEOperandHolders::Release(m_topValue, in_holderNode);
        AEOperandHolders::Release(m_skipValue, in_holderNode);
    }

    // Stores the new value, attached to the holder node, and answers the
    // former one, whose parent link is left as it was.
    Support::SharedPtr<AEValueExpr> ReplaceTopValue(Support::SharedPtr<AEValueExpr> in_value, AENode* in_holderNode)
    {
        return Replace(m_topValue, std::move(in_value), in_holderNode);
    }
    Support::SharedPtr<AEValueExpr> ReplaceSkipValue(Support::SharedPtr<AEValueExpr> in_value, AENode* in_holderNode)
    {
        return Replace(m_skipValue, std::move(in_value), in_holderNode);
    }
    AEValueExpr* GetTopValueExpr() const { return m_topValue.Get(); }
    AEValueExpr* GetSkipValueExpr() const { return m_skipValue.Get(); }
    Support::SharedPtr<AEValueExpr> GetTopValueExprSharedPtr() const { return m_topValue; }
    Support::SharedPtr<AEValueExpr> GetSkipValueExprSharedPtr() const { return m_skipValue; }
    bool IsPercent() const { return m_isPercent; }

private:
    static Support::SharedPtr<AEValueExpr> Replace(Support::SharedPtr<AEValueExpr>& io_slot,
                                                   Support::SharedPtr<AEValueExpr> in_value, AENode* in_holderNode)
    {
        Support::SharedPtr<AEValueExpr> former = std::move(io_slot);
        io_slot = std::move(in_value);
        io_slot->SetParent(in_holderNode);
        return former;
    }

    Support::SharedPtr<AEValueExpr> m_skipValue;
    Support::SharedPtr<AEValueExpr> m_topValue;
    bool m_isPercent;
};

} // namespace SQLEngine
} // namespace Tavro
