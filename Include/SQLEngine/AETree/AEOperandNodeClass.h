#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"

#include <utility>

// A node class that adds nothing to its template instance but its kind, its
// visitor call and its log string: it takes the instance's operands.
#define AE_DECLARE_OPERAND_NODE_CLASS(Class, Base)                                                   \
    class Class : public Base                                                                        \
    {                                                                                                \
    public:                                                                                          \
        template <class... Operands>                                                                 \
        explicit Class(Operands&&... in_operands) : Base(std::forward<Operands>(in_operands)...)    \
        {                                                                                            \
        }                                                                                            \
        Class(const Class&) = default;                                                               \
        AE_DECLARE_NODE_OPERATIONS();                                                                \
    };

// The same for a value class, whose own downcast (AE_VALUE_EXPR_DOWNCASTS)
// answers the node.
#define AE_DECLARE_VALUE_OPERAND_NODE_CLASS(Class, Base, Downcast)                                   \
    class Class : public Base                                                                        \
    {                                                                                                \
    public:                                                                                          \
        template <class... Operands>                                                                 \
        explicit Class(Operands&&... in_operands) : Base(std::forward<Operands>(in_operands)...)    \
        {                                                                                            \
        }                                                                                            \
        Class(const Class&) = default;                                                               \
        AE_DECLARE_NODE_OPERATIONS();                                                                \
        AE_VALUE_DOWNCAST_TO_SELF(Class, Downcast)                                                   \
    };
