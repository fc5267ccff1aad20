#pragma once

#include "SQLEngine/AETree/AEOperandHolders.h"

#include <cstddef>
#include <tuple>
#include <utility>
#include <vector>

namespace Tavro {
namespace SQLEngine {

// The name by which the errors of a node template of that many operands
// give their source.
constexpr const char* AEFixedAritySourcePath(size_t in_arity)
{
    return (1 == in_arity)   ? "../../../Include/SQLEngine/AETree/AEUnaryExprT"
           : (2 == in_arity) ? "../../../Include/SQLEngine/AETree/AEBinaryExprT"
           : (3 == in_arity) ? "../../../Include/SQLEngine/AETree/AETernaryExprT"
                             : "../../../Include/SQLEngine/AETree/AEQuinaryExprT";
}

// The child storage shared by the unary, binary, ternary and quinary node
// templates: one holder (AutoPtr or SharedPtr) per operand, in operand order,
// each operand present having its parent link set to this node. A slot is
// empty only between a take and the following set.
template <class KindBase, class... Holders>
class AEFixedArityExprT : public KindBase
{
public:
    static constexpr size_t ARITY = sizeof...(Holders);
    static constexpr const char* SOURCE_PATH = AEFixedAritySourcePath(ARITY);

    ~AEFixedArityExprT() override { ReleaseLastToFirst(Indexes()); }

    size_t GetChildCount() const override { return ARITY; }

    AENode* GetChild(size_t in_index) override { return ChildAt(in_index, Indexes()); }

    const AENode* GetChild(size_t in_index) const override { return ChildAt(in_index, Indexes()); }

    void GetDirectDependencies(std::vector<AENode*>& out_dependencies) override
    {
        AppendOperands(out_dependencies, Indexes());
    }

protected:
    using Indexes = std::index_sequence_for<Holders...>;

    // Takes every operand (sole-owner holders are emptied by the move, shared
    // ones give one more reference); a null one frees them all and raises.
    explicit AEFixedArityExprT(Holders... in_operands) : m_operands(std::move(in_operands)...)
    {
        std::apply([this](auto&... io_slots) { AEOperandHolders::AttachAll(SOURCE_PATH, this, io_slots...); }, m_operands);
    }

    // A deep copy sharing nothing with the source, with a null parent.
    AEFixedArityExprT(const AEFixedArityExprT& in_other)
        : KindBase(in_other), m_operands(CloneOperands(in_other.m_operands, Indexes()))
    {
        std::apply([this](auto&... io_slots) { AEOperandHolders::Reparent(this, io_slots...); }, m_operands);
    }

    AEFixedArityExprT& operator=(const AEFixedArityExprT&) = delete;

    // As above, except that the last operand may be null: an optional one
    // (an ELSE value, an argument list) that the node leaves out while absent.
    struct LastOptional
    {
    };
    AEFixedArityExprT(LastOptional, Holders... in_operands) : m_operands(std::move(in_operands)...)
    {
        RequireAllBefore(std::make_index_sequence<ARITY - 1>());
        std::apply([this](auto&... io_slots) { AEOperandHolders::Reparent(this, io_slots...); }, m_operands);
    }

    template <size_t I>
    std::tuple_element_t<I, std::tuple<Holders...>>& Slot()
    {
        return std::get<I>(m_operands);
    }

    template <size_t I>
    const std::tuple_element_t<I, std::tuple<Holders...>>& Slot() const
    {
        return std::get<I>(m_operands);
    }

    template <size_t I>
    std::tuple_element_t<I, std::tuple<Holders...>> TakeSlot(const char* in_operation)
    {
        return AEOperandHolders::Take(Slot<I>(), in_operation, SOURCE_PATH);
    }

    template <size_t I>
    void SetSlot(std::tuple_element_t<I, std::tuple<Holders...>> in_operand, const char* in_operation)
    {
        AEOperandHolders::Set(Slot<I>(), std::move(in_operand), this, in_operation, SOURCE_PATH);
    }

    template <size_t I>
    std::tuple_element_t<I, std::tuple<Holders...>>
    ReplaceSlot(std::tuple_element_t<I, std::tuple<Holders...>> in_operand, const char* in_operation)
    {
        return AEOperandHolders::Replace(Slot<I>(), std::move(in_operand), this, in_operation, SOURCE_PATH);
    }

private:
    template <size_t... I>
    void RequireAllBefore(std::index_sequence<I...>) const
    {
        if ((std::get<I>(m_operands).IsNull() || ...))
        {
            SETHROW_INVALID_ARG_IN(SOURCE_PATH);
        }
    }

    template <size_t... I>
    AENode* ChildAt(size_t in_index, std::index_sequence<I...>) const
    {
        if (in_index >= ARITY)
        {
            SETHROW_INVALID_ARG_IN(SOURCE_PATH);
        }
        AENode* child = nullptr;
        static_cast<void>(((in_index == I ? (child = std::get<I>(m_operands).Get(), true) : false) || ...));
        return child;
    }

    template <size_t... I>
    void AppendOperands(std::vector<AENode*>& out_dependencies, std::index_sequence<I...>) const
    {
        (out_dependencies.push_back(std::get<I>(m_operands).Get()), ...);
    }

    template <size_t... I>
    static std::tuple<Holders...> CloneOperands(const std::tuple<Holders...>& in_source, std::index_sequence<I...>)
    {
        return std::tuple<Holders...>(AEOperandHolders::CloneInto(std::get<I>(in_source))...);
    }

    template <size_t... I>
    void ReleaseLastToFirst(std::index_sequence<I...>)
    {
        (AEOperandHolders::Release(std::get<ARITY - 1 - I>(m_operands), this), ...);
    }

    std::tuple<Holders...> m_operands;
};

} // namespace SQLEngine
} // namespace Tavro

// The typed accessor, take, set and replace (a take and a set in one step,
// answering the former operand) of one operand position, named after it
// (GetLeftOperand, TakeLeftOperand, SetLeftOperand, ReplaceLeftOperand; an
// empty name gives GetOperand, TakeOperand, SetOperand, ReplaceOperand).
#define AE_OPERAND_POSITION(Name, Index, OperandType, HolderType) \
    OperandType* Get##Name##Operand() const { return this->template Slot<Index>().Get(); }                 \
    HolderType Take##Name##Operand() { return this->template TakeSlot<Index>("Take" #Name "Operand"); }   \
    void Set##Name##Operand(HolderType in_operand)                                                         \
    {                                                                                                  \
        this->template SetSlot<Index>(std::move(in_operand), "Set" #Name "Operand");                  \
    }                                                                                                  \
    HolderType Replace##Name##Operand(HolderType in_operand)                                               \
    {                                                                                                  \
        return this->template ReplaceSlot<Index>(std::move(in_operand), "Replace" #Name "Operand");   \
    }
