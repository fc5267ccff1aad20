#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"

#include <utility>

// A node class that adds nothing to its template instance but its kind, its
// visitor call, its log string and the members given last: it takes the
// instance's operands.
#define AE_DECLARE_OPERAND_NODE_CLASS_WITH(Class, Base, Members)                                     \
    class Class : public Base                                                                        \
    {                                                                                                \
    public:                                                                                          \
        template <class... Operands>                                                                 \
        explicit Class(Operands&&... in_operands) : Base(std::forward<Operands>(in_operands)...)    \
        {                                                                                            \
        }                                                                                            \
        Class(const Class&) = default;                                                               \
        AE_DECLARE_NODE_OPERATIONS();                                                                \
        Members                                                                                      \
    };

#define AE_DECLARE_OPERAND_NODE_CLASS(Class, Base) AE_DECLARE_OPERAND_NODE_CLASS_WITH(Class, Base, )

// A value class, whose own downcast (AE_VALUE_EXPR_DOWNCASTS) answers the node.
#define AE_DECLARE_VALUE_OPERAND_NODE_CLASS(Class, Base, Downcast) \
    AE_DECLARE_OPERAND_NODE_CLASS_WITH(Class, Base, AE_VALUE_DOWNCAST_TO_SELF(Class, Downcast))
