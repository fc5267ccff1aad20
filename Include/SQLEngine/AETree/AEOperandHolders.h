#pragma once

#include "SQLEngine/AETree/AENode.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {
namespace AEOperandHolders {

// What the node templates do with an operand's holder, for sole-owner
// (AutoPtr) and shared (SharedPtr) holders alike.

template <class T>
Support::AutoPtr<T> CloneInto(const Support::AutoPtr<T>& in_source)
{
    return in_source.IsNull() ? Support::AutoPtr<T>() : CloneNode(*in_source);
}

// A shared clone starts with the one reference the new holder takes.
template <class T>
Support::SharedPtr<T> CloneInto(const Support::SharedPtr<T>& in_source)
{
    return in_source.IsNull() ? Support::SharedPtr<T>() : Support::SharedPtr<T>(CloneNode(*in_source).Detach());
}

// The errors of the slot operations, raised out of line: the checks that
// guard them then stay small enough to be inlined where operands move, as
// the optimizer does many times per statement. in_sourcePath names the node
// template in the errors.
[[noreturn]] void RaiseNullOperand(const char* in_sourcePath);
[[noreturn]] void RaiseSlotState(const char* in_operation, const char* in_sourcePath);

// Hands the operand to the caller and leaves the slot empty; an empty slot
// raises with the operation's name.
template <class Holder>
inline Holder Take(Holder& io_slot, const char* in_operation, const char* in_sourcePath)
{
    if (io_slot.IsNull())
    {
        RaiseSlotState(in_operation, in_sourcePath);
    }
    return std::move(io_slot);
}

// Fills an empty slot and attaches the operand to its new holder node.
template <class Holder>
inline void Set(Holder& io_slot, Holder in_operand, AENode* in_holderNode, const char* in_operation,
                const char* in_sourcePath)
{
    if (in_operand.IsNull())
    {
        RaiseNullOperand(in_sourcePath);
    }
    if (!io_slot.IsNull())
    {
        RaiseSlotState(in_operation, in_sourcePath);
    }
    io_slot = std::move(in_operand);
    io_slot->SetParent(in_holderNode);
}

// A take and a set in one step: puts the operand into the filled slot,
// attached to the holder node, and hands back the one the slot held, whose
// parent link is left as it was. A null operand or an empty slot raises as
// Set and Take do, before anything changes.
template <class Holder>
inline Holder Replace(Holder& io_slot, Holder in_operand, AENode* in_holderNode, const char* in_operation,
                      const char* in_sourcePath)
{
    if (in_operand.IsNull())
    {
        RaiseNullOperand(in_sourcePath);
    }
    if (io_slot.IsNull())
    {
        RaiseSlotState(in_operation, in_sourcePath);
    }
    in_operand->SetParent(in_holderNode);
    std::swap(io_slot, in_operand);
    return in_operand;
}

// After a constructor took every operand: a null one frees them all (the
// holders are members, so raising destroys them) and raises.
template <class... Holders>
void AttachAll(const char* in_sourcePath, AENode* in_holderNode, Holders&... io_slots)
{
    if ((io_slots.IsNull() || ...))
    {
        RaiseNullOperand(in_sourcePath);
    }
    (io_slots->SetParent(in_holderNode), ...);
}

// Lets go of the operand. A shared operand may outlive its holder node (its
// other holders keep it, or a constructor raised after taking it): it is
// detached first, so that its parent link never names a destroyed node.
template <class Holder>
void Release(Holder& io_slot, const AENode* in_holderNode)
{
    if (!io_slot.IsNull() && (in_holderNode == io_slot->GetParent()))
    {
        io_slot->SetParent(nullptr);
    }
    io_slot = Holder();
}

// Sets the parent of every present operand (copies).
template <class... Holders>
void Reparent(AENode* in_holderNode, Holders&... io_slots)
{
    ((io_slots.IsNull() ? void() : io_slots->SetParent(in_holderNode)), ...);
}

} // namespace AEOperandHolders
} // namespace SQLEngine
} // namespace Tavro
