#pragma once

#include "SQLEngine/ETree/ETNode.h"
#include "SQLEngine/SESqlEngineException.h"

#include <cstddef>
#include <utility>

namespace Tavro {
namespace SQLEngine {

// A node of one child, held in Holder: an AutoPtr for a sole owner (boolean
// and relational children), a SharedPtr for a shared value node.
template <class Base, class Child, class Holder>
class ETUnaryExprT : public Base
{
public:
    size_t GetChildCount() const override { return 1; }

    // Only index 0; another raises the invalid-argument error.
    ETNode* GetChild(size_t in_index) override
    {
        if (0 != in_index)
        {
            SETHROW_INVALID_ARG();
        }
        return m_operand.Get();
    }

    Child* GetOperand() const { return m_operand.Get(); }

protected:
    // Takes the holder over (an AutoPtr leaves the caller's empty, a SharedPtr
    // adds a reference). A null child raises the invalid-argument error.
    explicit ETUnaryExprT(Holder in_operand) : m_operand(std::move(in_operand))
    {
        if (m_operand.IsNull())
        {
            SETHROW_INVALID_ARG();
        }
    }

    Holder m_operand;
};

// A one-child node without open state of its own: opening, closing,
// resetting and the open state pass to the child.
template <class Base, class Child, class Holder>
class ETPassOnUnaryExprT : public ETUnaryExprT<Base, Child, Holder>
{
public:
    void Close() override { this->m_operand->Close(); }
    bool IsOpen() override { return this->m_operand->IsOpen(); }
    void Reset() override { this->m_operand->Reset(); }
    void Open() override { this->m_operand->Open(); }

protected:
    using ETUnaryExprT<Base, Child, Holder>::ETUnaryExprT;
};

} // namespace SQLEngine
} // namespace Tavro
