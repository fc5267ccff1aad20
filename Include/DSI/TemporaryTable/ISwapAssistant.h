#pragma once

#include "Support/AutoPtr.h"

#include <cstdint>

namespace Tavro {
namespace DSI {

class RowBlock;
class RowBlockProperties;

// Walks the resident blocks of a swap assistant; valid while the assistant's
// blocks do not change.
class IResidentBlockIterator
{
public:
    virtual ~IResidentBlockIterator();

    virtual bool HasMore() = 0;
    // The current block, then advances.
    virtual RowBlock* Next() = 0;
};

// The residency policy of a swap manager: which of its blocks stay in memory,
// which one to give up when a new block is needed, and whether the manager may
// grow by another block. The manager tells it of every block that becomes
// resident and of every block whose writing or reading has finished; the
// blocks stay owned by the manager.
class ISwapAssistant
{
public:
    virtual ~ISwapAssistant();

    // A block became resident: started by appending or read back.
    virtual void AddBlock(RowBlock* in_block) = 0;

    // Whether the manager may allocate one more block beyond its grant.
    virtual bool CanAllocNewBlock(const RowBlockProperties& in_properties) const = 0;

    // A new assistant of the same kind with no resident blocks.
    virtual Support::AutoPtr<ISwapAssistant> Clone() const = 0;

    virtual uint64_t GetResidentBlockCount() const = 0;

    virtual Support::AutoPtr<IResidentBlockIterator> GetResidentBlocks() = 0;

    // The resident block that holds the row, or null.
    virtual RowBlock* GetResidentBlock(uint64_t in_rowNumber) = 0;

    // The block takes no more rows.
    virtual void OnFinishAppending(RowBlock* in_block) = 0;

    // The reader has left the block.
    virtual void OnFinishRetrieving(RowBlock* in_block) = 0;

    // Removes a resident block whose memory may carry other rows and returns
    // it; null when none can be given up.
    virtual RowBlock* ReleaseBlock() = 0;

    // The manager gave the resident block up, its rows no longer wanted.
    virtual void RemoveBlock(RowBlock* in_block) = 0;

    // Every row was dropped.
    virtual void Reset() = 0;
};

} // namespace DSI
} // namespace Tavro
