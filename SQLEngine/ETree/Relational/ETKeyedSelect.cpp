#include "SQLEngine/ETree/Relational/ETKeyedSelect.h"

#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/ETree/ETBooleanExpr.h"
#include "SQLEngine/ETree/ETValueExpr.h"
#include "SQLEngine/SESqlEngineException.h"
#include "SQLEngine/SEUtilities.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/Relational/ETKeyedSelect.cpp";

// A request for the whole value; a character or binary holder gets its
// buffer at once, so that an empty value has bytes of length 0.
std::unique_ptr<ETDataRequest> MakeKeyRequest(Support::SqlTypeMetadata* in_type)
{
    std::unique_ptr<ETDataRequest> request = std::make_unique<ETDataRequest>(in_type, true);
    request->SetMaxSize(ETDataRequest::RETRIEVE_ALL_DATA);
    Support::SqlData* const data = request->GetSqlData();
    if (data->GetMetadata()->IsCharacterType() || data->GetMetadata()->IsBinaryType())
    {
        data->SetLength(1);
        data->SetLength(0);
    }
    return request;
}

uint64_t CombineHashes(uint64_t in_seed, uint64_t in_hash)
{
    return in_seed ^ (in_hash + 0x9e3779b97f4a7c15ULL + (in_seed << 6) + (in_seed >> 2));
}

} // namespace

ETKeyedSelect::ETKeyedSelect(Support::AutoPtr<ETRelationalExpr> in_input, Support::AutoPtr<ETBooleanExpr> in_condition,
                             Support::AutoPtr<ETBooleanExpr> in_outerCondition, std::vector<Key> in_keys,
                             const DSIExtExecutorContext& in_context, bool in_readsOuterRowOnlyInKeys)
    : ETSelect(std::move(in_input), std::move(in_condition)),
      m_outerCondition(std::move(in_outerCondition)),
      m_keys(std::move(in_keys)),
      m_context(in_context),
      m_bucketMask(0),
      m_bookmarkSize(0),
      m_entrySize(0),
      m_probeHash(0),
      m_next(0),
      m_end(0),
      m_filledExecution(0),
      m_isFilled(false),
      m_isProbed(false),
      m_isOpen(false),
      m_readsOuterRowOnlyInKeys(in_readsOuterRowOnlyInKeys)
{
    if (m_keys.empty())
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    // Each outer row jumps to its hash's rows.
    m_leftOperand->ExpectBookmarkJumpsInSubtree();
    for (const Key& key : m_keys)
    {
        if (key.m_inner.IsNull() || key.m_outer.IsNull() || key.m_hasher.IsNull() || (nullptr == key.m_type))
        {
            SETHROW_INVALID_ARG_IN(SOURCE);
        }
        m_innerData.push_back(MakeKeyRequest(key.m_type));
        m_outerData.push_back(MakeKeyRequest(key.m_type));
    }
}

ETKeyedSelect::~ETKeyedSelect() = default;

Support::tavro_wstring ETKeyedSelect::GetLogString() const
{
    return Support::tavro_wstring("ETKeyedSelect");
}

void ETKeyedSelect::Open(const Context& in_context)
{
    ETSelect::Open(in_context);
    if (!m_outerCondition.IsNull())
    {
        m_outerCondition->Open();
    }
    for (Key& key : m_keys)
    {
        key.m_inner->Open();
        key.m_outer->Open();
    }
    if (m_isFilled && (m_filledExecution != m_context.GetExecutionNumber()))
    {
        Forget();
    }
    m_isProbed = false;
    m_isOpen = true;
}

void ETKeyedSelect::Close()
{
    ETSelect::Close();
    if (!m_outerCondition.IsNull())
    {
        m_outerCondition->Close();
    }
    for (Key& key : m_keys)
    {
        key.m_inner->Close();
        key.m_outer->Close();
    }
    if (!CanReopenAfterClose())
    {
        Forget();
    }
    m_isProbed = false;
    m_isOpen = false;
}

bool ETKeyedSelect::IsOuterRowRejected()
{
    return m_isOpen && !m_outerCondition.IsNull() && (ET_TRUE != m_outerCondition->Evaluate());
}

void ETKeyedSelect::Reset()
{
    ETSelect::Reset();
    if (!m_outerCondition.IsNull())
    {
        m_outerCondition->Reset();
    }
    m_isProbed = false;
}

bool ETKeyedSelect::DoMove(const ETMoveRequest& in_request)
{
    if (DSI::DSI_DIR_FIRST == in_request.m_direction)
    {
        m_isProbed = false;
    }
    else if (DSI::DSI_DIR_NEXT != in_request.m_direction)
    {
        SETHROW_INVALID_OPR_IN("Move", SOURCE);
    }
    if (!m_isProbed)
    {
        Probe();
    }
    while (m_next < m_end)
    {
        const uint64_t row = m_next++;
        if ((HashAt(row) == m_probeHash) && VisitRow(row) && (ET_TRUE == m_rightOperand->Evaluate()))
        {
            return true;
        }
    }
    return false;
}

bool ETKeyedSelect::VisitRow(uint64_t in_row)
{
    if (!m_leftOperand->GotoBookmark(EntryAt(in_row) + sizeof(uint64_t)))
    {
        return false;
    }
    // A jump is a move to the conditions that keep their last answer until
    // their row moves (LIKE among them), as a step is.
    m_leftOperand->NotifyCacheInvalidationListeners();
    return true;
}

bool ETKeyedSelect::HashKeys(bool in_isInner, uint64_t& out_hash)
{
    uint64_t hash = 0;
    for (size_t index = 0; index < m_keys.size(); ++index)
    {
        ETDataRequest& request = in_isInner ? *m_innerData[index] : *m_outerData[index];
        Support::SqlData* const data = request.GetSqlData();
        data->SetNull(false);
        data->SetLength(0);
        Key& key = m_keys[index];
        (in_isInner ? key.m_inner : key.m_outer)->RetrieveData(request);
        if (data->IsNull())
        {
            return false;
        }
        hash = CombineHashes(
            hash, key.m_hasher->Hash(static_cast<const unsigned char*>(data->GetBuffer()), data->GetLength()));
    }
    out_hash = hash;
    return true;
}

void ETKeyedSelect::AppendOuterKeys(std::string& io_text)
{
    for (size_t index = 0; index < m_keys.size(); ++index)
    {
        ETDataRequest& request = *m_outerData[index];
        Support::SqlData* const data = request.GetSqlData();
        data->SetNull(false);
        data->SetLength(0);
        m_keys[index].m_outer->RetrieveData(request);
        if (data->IsNull())
        {
            io_text.push_back('N');
            continue;
        }
        const uint32_t length = data->GetLength();
        io_text.push_back('V');
        io_text.append(reinterpret_cast<const char*>(&length), sizeof(length));
        io_text.append(static_cast<const char*>(data->GetBuffer()), length);
    }
}

void ETKeyedSelect::Fill()
{
    Forget();
    m_bookmarkSize = m_leftOperand->GetBookmarkSize();
    if (0 == m_bookmarkSize)
    {
        // The materializer gives this node only inputs with bookmarks.
        SETHROW_INVALID_OPR_IN("Move", SOURCE);
    }
    const std::atomic<bool>& isCanceled = m_context.IsCanceled();
    std::vector<unsigned char> bookmark(m_bookmarkSize);
    m_leftOperand->Reset();
    while (m_leftOperand->Move(ETMoveRequest(DSI::DSI_DIR_NEXT, 1)))
    {
        CheckAndThrowIfCanceled(isCanceled);
        uint64_t hash = 0;
        if (!HashKeys(true, hash))
        {
            continue;
        }
        m_leftOperand->GetBookmark(bookmark.data());
        m_bookmarks.insert(m_bookmarks.end(), bookmark.begin(), bookmark.end());
        m_hashes.push_back(hash);
    }
    OrderByBucket();
    m_filledExecution = m_context.GetExecutionNumber();
    m_isFilled = true;
}

void ETKeyedSelect::OrderByBucket()
{
    // A power of two at least the rows: a bucket holds about one key.
    uint64_t bucketCount = 1;
    while (bucketCount < m_hashes.size())
    {
        bucketCount <<= 1;
    }
    m_bucketMask = bucketCount - 1;
    m_bucketStarts.assign(bucketCount + 1, 0);
    for (const uint64_t hash : m_hashes)
    {
        ++m_bucketStarts[(hash & m_bucketMask) + 1];
    }
    for (uint64_t bucket = 0; bucket < bucketCount; ++bucket)
    {
        m_bucketStarts[bucket + 1] += m_bucketStarts[bucket];
    }
    std::vector<uint64_t> places(m_bucketStarts.begin(), m_bucketStarts.end() - 1);
    m_entrySize = sizeof(uint64_t) + m_bookmarkSize;
    m_entries.resize(m_hashes.size() * m_entrySize);
    for (uint64_t row = 0; row < m_hashes.size(); ++row)
    {
        unsigned char* const entry = m_entries.data() + (places[m_hashes[row] & m_bucketMask]++ * m_entrySize);
        std::memcpy(entry, &m_hashes[row], sizeof(uint64_t));
        std::memcpy(entry + sizeof(uint64_t), m_bookmarks.data() + (row * m_bookmarkSize), m_bookmarkSize);
    }
    // The rows in reading order are no longer needed.
    std::vector<uint64_t>().swap(m_hashes);
    std::vector<unsigned char>().swap(m_bookmarks);
}

const unsigned char* ETKeyedSelect::EntryAt(uint64_t in_row) const
{
    return m_entries.data() + (in_row * m_entrySize);
}

uint64_t ETKeyedSelect::HashAt(uint64_t in_row) const
{
    uint64_t hash = 0;
    std::memcpy(&hash, EntryAt(in_row), sizeof(hash));
    return hash;
}

void ETKeyedSelect::Forget()
{
    m_hashes.clear();
    m_bookmarks.clear();
    m_entries.clear();
    m_bucketStarts.clear();
    m_bucketMask = 0;
    m_next = 0;
    m_end = 0;
    m_isFilled = false;
    m_isProbed = false;
}

void ETKeyedSelect::Probe()
{
    // The outer row's own condition comes before the hash is built: when no
    // outer row passes it, the input is never read.
    const bool isOuterRowTrue = m_outerCondition.IsNull() || (ET_TRUE == m_outerCondition->Evaluate());
    if (isOuterRowTrue && !m_isFilled)
    {
        Fill();
    }
    m_isProbed = true;
    m_next = 0;
    m_end = 0;
    if (!isOuterRowTrue || !HashKeys(false, m_probeHash))
    {
        return;
    }
    const uint64_t bucket = m_probeHash & m_bucketMask;
    m_next = m_bucketStarts[bucket];
    m_end = m_bucketStarts[bucket + 1];
}

} // namespace SQLEngine
} // namespace Tavro
