#pragma once

#include "DSI/TemporaryTable/ISwapAssistant.h"
#include "Support/AutoPtr.h"
#include "Support/tavro_wstring.h"

#include <cstdint>
#include <map>
#include <string>

namespace Tavro {
namespace SQLEngine {

// The residency policy of the engine's temporary tables and of the merge
// sort: at most a capped number of resident blocks, of which those fully
// written or fully read may leave memory, the one finished most recently
// first (so that blocks still being merged or read stay).
class ETMSSwapAssistant : public DSI::ISwapAssistant
{
public:
    struct RowBlockStatus
    {
        DSI::RowBlock* m_block;
        bool m_isSwappable;
    };
    using ResidentBlocks = std::map<uint64_t, RowBlockStatus>;

    // A cap of 0 means none; 1 raises the invalid-argument error.
    explicit ETMSSwapAssistant(uint64_t in_maxResidentBlocks);
    ~ETMSSwapAssistant() override;

    // A block whose first row is already resident raises the
    // invalid-operation error.
    void AddBlock(DSI::RowBlock* in_block) override;
    bool CanAllocNewBlock(const DSI::RowBlockProperties& in_properties) const override;
    Support::AutoPtr<DSI::ISwapAssistant> Clone() const override;
    uint64_t GetResidentBlockCount() const override;
    Support::AutoPtr<DSI::IResidentBlockIterator> GetResidentBlocks() override;
    // The block is in use again: not swappable.
    DSI::RowBlock* GetResidentBlock(uint64_t in_rowNumber) override;
    void OnFinishAppending(DSI::RowBlock* in_block) override;
    void OnFinishRetrieving(DSI::RowBlock* in_block) override;
    // Null (and a trace line) when every resident block is in use.
    DSI::RowBlock* ReleaseBlock() override;
    void RemoveBlock(DSI::RowBlock* in_block) override;
    void Reset() override;

    // "{0 -> Swappable, 1024 -> Not-Swappable}".
    std::string GetResidentBlocksText() const;

private:
    void OnFinish(DSI::RowBlock* in_block);

    static constexpr uint64_t NO_BLOCK = UINT64_MAX;

    const uint64_t m_maxResidentBlocks;
    ResidentBlocks m_residentBlocks;
    uint64_t m_mrfBlockRowStart;
};

// Walks an assistant's resident blocks in row order; valid while they do not
// change.
class ETMSBlockIterator : public DSI::IResidentBlockIterator
{
public:
    explicit ETMSBlockIterator(const ETMSSwapAssistant::ResidentBlocks& in_blocks);

    bool HasMore() override;
    // Past the end the invalid-operation error.
    DSI::RowBlock* Next() override;

private:
    ETMSSwapAssistant::ResidentBlocks::const_iterator m_position;
    const ETMSSwapAssistant::ResidentBlocks::const_iterator m_end;
};

} // namespace SQLEngine
} // namespace Tavro
