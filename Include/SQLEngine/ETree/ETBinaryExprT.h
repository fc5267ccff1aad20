#pragma once

#include "SQLEngine/ETree/ETNode.h"
#include "SQLEngine/SESqlEngineException.h"

#include <cstddef>
#include <utility>

namespace Tavro {
namespace SQLEngine {

// A node of two children, the left (index 0) and the right (index 1), each in
// its holder (AutoPtr or SharedPtr). The right child is let go first.
template <class Base, class Left, class Right, template <class...> class LeftHolder,
          template <class...> class RightHolder>
class ETBinaryExprT : public Base
{
public:
    size_t GetChildCount() const override { return 2; }

    // Index 0 or 1; another raises the invalid-argument error.
    ETNode* GetChild(size_t in_index) override
    {
        if (0 == in_index)
        {
            return m_leftOperand.Get();
        }
        if (1 == in_index)
        {
            return m_rightOperand.Get();
        }
        SETHROW_INVALID_ARG();
    }

    Left* GetLeftOperand() const { return m_leftOperand.Get(); }
    Right* GetRightOperand() const { return m_rightOperand.Get(); }

protected:
    // Takes both over. When either is null both are let go and the
    // invalid-argument error is raised.
    ETBinaryExprT(LeftHolder<Left> in_left, RightHolder<Right> in_right)
        : m_leftOperand(std::move(in_left)), m_rightOperand(std::move(in_right))
    {
        if (m_leftOperand.IsNull() || m_rightOperand.IsNull())
        {
            SETHROW_INVALID_ARG();
        }
    }

    // In this order, so that destruction lets the right child go first.
    LeftHolder<Left> m_leftOperand;
    RightHolder<Right> m_rightOperand;
};

// A two-child node without open state of its own: opening, closing and
// resetting pass to the left child, then the right; it is open when both
// are, the right not asked when the left is not.
template <class Base, class Left, class Right, template <class...> class LeftHolder,
          template <class...> class RightHolder>
class ETPassOnBinaryExprT : public ETBinaryExprT<Base, Left, Right, LeftHolder, RightHolder>
{
public:
    void Close() override
    {
        this->m_leftOperand->Close();
        this->m_rightOperand->Close();
    }
    bool IsOpen() override { return this->m_leftOperand->IsOpen() && this->m_rightOperand->IsOpen(); }
    void Reset() override
    {
        this->m_leftOperand->Reset();
        this->m_rightOperand->Reset();
    }
    void Open() override
    {
        this->m_leftOperand->Open();
        this->m_rightOperand->Open();
    }

protected:
    using ETBinaryExprT<Base, Left, Right, LeftHolder, RightHolder>::ETBinaryExprT;
};

} // namespace SQLEngine
} // namespace Tavro
