#pragma once

#include "SQLEngine/ETree/ETValueExpr.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/SharedObject.h"
#include "Support/Tavro.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

// A value node over two operands that open, close and reset together, the
// first before the second: the CASE nodes (the WHEN list, then the ELSE) and
// the WHEN clauses (the condition or WHEN value, then the result). First is
// the first operand's holder (AutoPtr or SharedPtr); the second is a shared
// value node. The derived class checks that both are present.
template <class First>
class ETValuePairT : public ETValueExpr
{
public:
    // 0: the first operand, 1: the second.
    size_t GetChildCount() const override { return 2; }
    ETNode* GetChild(size_t in_index) override
    {
        TAVRO_ASSERT(2 > in_index);
        return (0 == in_index) ? static_cast<ETNode*>(m_first.Get()) : m_second.Get();
    }

    void Close() override
    {
        m_first->Close();
        m_second->Close();
    }
    bool IsOpen() override { return m_first->IsOpen() && m_second->IsOpen(); }
    void Reset() override
    {
        m_first->Reset();
        m_second->Reset();
    }
    void Open() override
    {
        m_first->Open();
        m_second->Open();
    }

protected:
    ETValuePairT(First in_first, Support::SharedPtr<ETValueExpr> in_second)
        : m_first(std::move(in_first)), m_second(std::move(in_second))
    {
    }

    First m_first;
    Support::SharedPtr<ETValueExpr> m_second;
};

// A WHEN clause: once its CASE chose it, cells come from its result.
template <class First>
class ETWhenClauseT : public ETValuePairT<First>
{
public:
    bool MarkCell() override { return this->m_second->MarkCell(); }
    bool RetrieveData(ETDataRequest& io_request) override { return this->m_second->RetrieveData(io_request); }

protected:
    // Both operands are required (the invalid-argument error).
    ETWhenClauseT(First in_first, Support::SharedPtr<ETValueExpr> in_result)
        : ETValuePairT<First>(std::move(in_first), std::move(in_result))
    {
        if (this->m_first.IsNull() || this->m_second.IsNull())
        {
            SETHROW_INVALID_ARG();
        }
    }
};

} // namespace SQLEngine
} // namespace Tavro
