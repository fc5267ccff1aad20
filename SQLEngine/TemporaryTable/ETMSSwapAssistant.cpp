#include "SQLEngine/ETMSSwapAssistant.h"

#include "DSI/MemoryManager.h"
#include "DSI/TemporaryTable/RowBlock.h"
#include "DSI/TemporaryTable/RowProperties.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Exceptions/InternalErrors.h"
#include "Support/Tavro.h"
#include "Tools/trace.h"

#include <algorithm>
#include <iterator>

namespace Tavro {
namespace SQLEngine {

ETMSSwapAssistant::ETMSSwapAssistant(uint64_t in_maxResidentBlocks)
    : m_maxResidentBlocks(in_maxResidentBlocks), m_mrfBlockRowStart(NO_BLOCK)
{
    if (1 == in_maxResidentBlocks)
    {
        SETHROW_INVALID_ARG();
    }
}

ETMSSwapAssistant::~ETMSSwapAssistant() = default;

void ETMSSwapAssistant::AddBlock(DSI::RowBlock* in_block)
{
    TAVRO_ASSERT(in_block);
    const uint64_t start = in_block->GetStartRowNum();
    auto after = m_residentBlocks.upper_bound(start);
    if (m_residentBlocks.begin() != after)
    {
        const auto& covering = *std::prev(after);
        if (start - covering.first < std::max<uint64_t>(1, covering.second.m_block->GetNumRows()))
        {
            SETHROW_INVALID_OPR("AddBlock");
        }
    }
    m_residentBlocks.emplace(start, RowBlockStatus{in_block, false});
}

bool ETMSSwapAssistant::CanAllocNewBlock(const DSI::RowBlockProperties& in_properties) const
{
    return DSI::MemoryManager::GetInstance()->IsMemoryAvailable(in_properties.GetBlockMemory()) &&
           ((0 == m_maxResidentBlocks) || (m_residentBlocks.size() < m_maxResidentBlocks));
}

Support::AutoPtr<DSI::ISwapAssistant> ETMSSwapAssistant::Clone() const
{
    return Support::AutoPtr<DSI::ISwapAssistant>(new ETMSSwapAssistant(m_maxResidentBlocks));
}

uint64_t ETMSSwapAssistant::GetResidentBlockCount() const
{
    return m_residentBlocks.size();
}

Support::AutoPtr<DSI::IResidentBlockIterator> ETMSSwapAssistant::GetResidentBlocks()
{
    return Support::AutoPtr<DSI::IResidentBlockIterator>(new ETMSBlockIterator(m_residentBlocks));
}

DSI::RowBlock* ETMSSwapAssistant::GetResidentBlock(uint64_t in_rowNumber)
{
    auto after = m_residentBlocks.upper_bound(in_rowNumber);
    if (m_residentBlocks.begin() == after)
    {
        return nullptr;
    }
    auto& entry = *std::prev(after);
    if (in_rowNumber - entry.first >= entry.second.m_block->GetNumRows())
    {
        return nullptr;
    }
    entry.second.m_isSwappable = false;
    if (entry.first == m_mrfBlockRowStart)
    {
        m_mrfBlockRowStart = NO_BLOCK;
    }
    return entry.second.m_block;
}

void ETMSSwapAssistant::OnFinishAppending(DSI::RowBlock* in_block)
{
    OnFinish(in_block);
}

void ETMSSwapAssistant::OnFinishRetrieving(DSI::RowBlock* in_block)
{
    OnFinish(in_block);
}

void ETMSSwapAssistant::OnFinish(DSI::RowBlock* in_block)
{
    TAVRO_ASSERT(in_block);
    auto found = m_residentBlocks.find(in_block->GetStartRowNum());
    if ((m_residentBlocks.end() != found) && !found->second.m_isSwappable)
    {
        found->second.m_isSwappable = true;
        m_mrfBlockRowStart = found->first;
    }
}

DSI::RowBlock* ETMSSwapAssistant::ReleaseBlock()
{
    if (NO_BLOCK != m_mrfBlockRowStart)
    {
        auto found = m_residentBlocks.find(m_mrfBlockRowStart);
        if (m_residentBlocks.end() == found)
        {
            Support::tavro_abort(__func__, __FILE__, __LINE__,
                                 "Could not find block for m_mrfBlockRowStart=%llu. m_residentBlocks=%s",
                                 static_cast<unsigned long long>(m_mrfBlockRowStart), GetResidentBlocksText().c_str());
        }
        if (!found->second.m_isSwappable)
        {
            Support::tavro_abort(__func__, __FILE__, __LINE__, "Block for m_mrfBlockRowStart=%llu isn't swappable!",
                                 static_cast<unsigned long long>(m_mrfBlockRowStart));
        }
        DSI::RowBlock* block = found->second.m_block;
        m_residentBlocks.erase(found);
        m_mrfBlockRowStart = NO_BLOCK;
        return block;
    }
    for (auto entry = m_residentBlocks.begin(); entry != m_residentBlocks.end(); ++entry)
    {
        if (entry->second.m_isSwappable)
        {
            DSI::RowBlock* block = entry->second.m_block;
            m_residentBlocks.erase(entry);
            return block;
        }
    }
    TAVRO_TRACE(1, "No resident blocks are swappable! m_residentBlocks=%s", GetResidentBlocksText().c_str());
    return nullptr;
}

void ETMSSwapAssistant::RemoveBlock(DSI::RowBlock* in_block)
{
    TAVRO_ASSERT(in_block);
    auto found = m_residentBlocks.find(in_block->GetStartRowNum());
    if ((m_residentBlocks.end() == found) || (found->second.m_block != in_block))
    {
        return;
    }
    if (found->first == m_mrfBlockRowStart)
    {
        m_mrfBlockRowStart = NO_BLOCK;
    }
    m_residentBlocks.erase(found);
}

void ETMSSwapAssistant::Reset()
{
    m_residentBlocks.clear();
    m_mrfBlockRowStart = NO_BLOCK;
}

std::string ETMSSwapAssistant::GetResidentBlocksText() const
{
    std::string text("{");
    for (const auto& entry : m_residentBlocks)
    {
        if (1 < text.size())
        {
            text += ", ";
        }
        text += std::to_string(entry.first) + " -> " + (entry.second.m_isSwappable ? "Swappable" : "Not-Swappable");
    }
    return text + "}";
}

// Iterator ----------------------------------------------------------------------------------------------

ETMSBlockIterator::ETMSBlockIterator(const ETMSSwapAssistant::ResidentBlocks& in_blocks)
    : m_position(in_blocks.begin()), m_end(in_blocks.end())
{
}

bool ETMSBlockIterator::HasMore()
{
    return m_position != m_end;
}

DSI::RowBlock* ETMSBlockIterator::Next()
{
    if (m_position == m_end)
    {
        TAVROTHROW_INVALID_OPR(L"Next");
    }
    DSI::RowBlock* block = m_position->second.m_block;
    ++m_position;
    return block;
}

} // namespace SQLEngine
} // namespace Tavro
