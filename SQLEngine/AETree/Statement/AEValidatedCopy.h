#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Statement/AECloneValidator.h"
#include "Support/AutoPtr.h"

namespace Tavro {
namespace SQLEngine {

// The copy of a statement whose column references must point into the copy:
// clone validation re-points them, and a copy it refuses is destroyed.
template <class Statement>
Support::AutoPtr<AENode> ValidatedCopy(const Statement& in_statement)
{
    Support::AutoPtr<AENode> copy(new Statement(in_statement));
    AECloneValidator().Validate(copy.Get());
    return copy;
}

} // namespace SQLEngine
} // namespace Tavro

// The node operations of a statement class whose clone is validated.
#define AE_DEFINE_VALIDATED_STATEMENT_OPERATIONS(Class, NodeType, Operation) \
    void Class::AcceptVisitor(AENodeVisitor& in_visitor)                     \
    {                                                                        \
        in_visitor.Operation(this);                                          \
    }                                                                        \
    Support::AutoPtr<AENode> Class::Clone() const                            \
    {                                                                        \
        return ValidatedCopy(*this);                                         \
    }                                                                        \
    AENodeType Class::GetNodeType() const                                    \
    {                                                                        \
        return NodeType;                                                     \
    }                                                                        \
    Support::tavro_wstring Class::GetLogString() const                       \
    {                                                                        \
        return Support::tavro_wstring(#Class);                               \
    }
