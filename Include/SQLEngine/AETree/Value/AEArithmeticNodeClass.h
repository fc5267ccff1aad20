#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Value/AEBinaryValueExpr.h"

// An arithmetic node class: a binary value whose result type is that of its
// lookup code, computed when it is made (a pair the table refuses raises and
// no node is made) and recomputed by UpdateMetadata when it would change.
// Further member declarations follow the class name.
#define AE_DECLARE_ARITHMETIC_NODE_CLASS(Class, ...)                                                       \
    class Class : public AEBinaryValueExpr                                                               \
    {                                                                                                    \
    public:                                                                                              \
        Class(ICoercionHandler* in_coercionHandler, Support::SharedPtr<AEValueExpr> in_left,             \
              Support::SharedPtr<AEValueExpr> in_right);                                                 \
        Class(const Class&) = default;                                                                   \
        AE_DECLARE_NODE_OPERATIONS();                                                                    \
        using AEValueExpr::UpdateMetadata;                                                               \
        void UpdateMetadata(DSIExtDataEngineContext& in_context) override;                               \
        __VA_ARGS__                                                                                      \
    };

#define AE_DEFINE_ARITHMETIC_NODE_CLASS(Class, NodeType, Operation, LookupCode)                           \
    Class::Class(ICoercionHandler* in_coercionHandler, Support::SharedPtr<AEValueExpr> in_left,           \
                 Support::SharedPtr<AEValueExpr> in_right)                                                \
        : AEBinaryValueExpr(in_coercionHandler, std::move(in_left), std::move(in_right))                 \
    {                                                                                                    \
        InitializeMetadata(LookupCode);                                                                  \
    }                                                                                                    \
    AE_DEFINE_NODE_OPERATIONS(Class, NodeType, Operation)                                                \
    void Class::UpdateMetadata(DSIExtDataEngineContext&) { DoUpdateMetadata(LookupCode); }
