/*
 * Filters an input for a changing outer row, using equality keys so that most input rows need no
 * test. The first outer row that passes m_outerCondition makes Fill read the input and store an
 * entry for each row without a null key, grouped by hash bucket in m_entries. Probe hashes the
 * outer keys and sets m_next and m_end to one bucket's bytes, which DoMove walks. An entry holds
 * either a bookmark to jump to before the condition is evaluated, or key bytes that decide alone.
 * An input without bookmarks is scanned again for each outer row.
 */
#include "SQLEngine/ETree/Relational/ETKeyedSelect.h"

#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/ETree/ETBooleanExpr.h"
#include "SQLEngine/ETree/ETValueExpr.h"
#include "SQLEngine/SESqlEngineException.h"
#include "SQLEngine/SEUtilities.h"
#include "Support/ICU/RightTrimmer.h"
#include "Support/NumberCast.h"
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

// The shifted seed makes the result depend on key order: (a, b) and (b, a) usually differ, where a
// plain XOR would give both the same hash. Unsigned overflow simply wraps.
uint64_t CombineHashes(uint64_t in_seed, uint64_t in_hash)
{
    return in_seed ^ (in_hash + 0x9e3779b97f4a7c15ULL + (in_seed << 6) + (in_seed >> 2));
}

// A single UNTOLD key rules out judging by bytes, because its equal values may have different
// bytes and a match would be missed.
bool DoAllKeysTellEquality(const std::vector<ETKeyedSelect::Key>& in_keys)
{
    return std::all_of(in_keys.begin(), in_keys.end(), [](const ETKeyedSelect::Key& in_key) {
        return ETKeyedSelect::KeyBytes::UNTOLD != in_key.m_bytes;
    });
}

// The length in front keeps neighbouring keys apart: without it ('ab', 'c') and ('a', 'bc') would
// both read 'abc'.
void AppendLength(std::string& io_bytes, uint32_t in_length)
{
    io_bytes.append(reinterpret_cast<const char*>(&in_length), sizeof(in_length));
}

} // namespace

// m_canJudgeByKeyBytes reads the member m_keys, as in_keys has been moved from. Members are
// initialised in declaration order, so m_keys has to be declared ahead of it.
ETKeyedSelect::ETKeyedSelect(Support::AutoPtr<ETRelationalExpr> in_input, Support::AutoPtr<ETBooleanExpr> in_condition,
                             Support::AutoPtr<ETBooleanExpr> in_outerCondition, std::vector<Key> in_keys,
                             const DSIExtExecutorContext& in_context, bool in_readsOuterRowOnlyInKeys,
                             bool in_isConditionKeysAlone)
    : ETSelect(std::move(in_input), std::move(in_condition)),
      m_outerCondition(std::move(in_outerCondition)),
      m_keys(std::move(in_keys)),
      m_context(in_context),
      m_bucketMask(0),
      m_bookmarkSize(0),
      m_entryHeadSize(0),
      m_hashedRowCount(0),
      m_probeHash(0),
      m_next(0),
      m_end(0),
      m_filledExecution(0),
      m_isFilled(false),
      m_isProbed(false),
      m_isOpen(false),
      m_readsOuterRowOnlyInKeys(in_readsOuterRowOnlyInKeys),
      m_canJudgeByKeyBytes(in_isConditionKeysAlone && DoAllKeysTellEquality(m_keys)),
      m_judgesByKeyBytes(false),
      m_passesRows(false),
      m_isPassingOuterRow(false)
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
        // Both sides are retrieved in the key's one type, so that their hashes and bytes can be
        // compared.
        m_innerData.push_back(MakeKeyRequest(key.m_type));
        m_outerData.push_back(MakeKeyRequest(key.m_type));
        // The comparison's own trimming, so that equal values keep equal
        // bytes.
        m_trimmers.push_back((KeyBytes::RIGHT_TRIMMED == key.m_bytes)
                                 ? Support::RightTrimmer::CreateRightTrimmer(key.m_type->GetEncoding())
                                 : Support::AutoPtr<Support::RightTrimmer>());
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
    // The hash outlives a Close when the node can be reopened, so the execution number decides
    // here: in the same execution it is used again, in another it is dropped and Probe fills it
    // anew.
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
    // Only TRUE lets an outer row through, so an unknown result rejects it as FALSE does. A node
    // that is not open answers false without evaluating.
    return m_isOpen && !m_outerCondition.IsNull() && (ET_TRUE != m_outerCondition->Evaluate());
}

// The hash is kept and only the probe is dropped. The next move reads the outer keys again, so
// with a filled hash a new outer row costs a lookup, not another read of the input.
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
    if (m_passesRows)
    {
        return m_isPassingOuterRow && MoveToPassingRow();
    }
    while (m_next < m_end)
    {
        // m_next moves past the entry before the test, so that the next call goes on behind a
        // returned row.
        const uint64_t entry = m_next;
        m_next += EntrySizeAt(entry);
        if (!Matches(entry))
        {
            continue;
        }
        // Matching key bytes are the condition's answer.
        if (m_judgesByKeyBytes || (VisitRow(entry) && (ET_TRUE == m_rightOperand->Evaluate())))
        {
            // When key bytes decide, the input has not been moved to this row, so its columns do
            // not belong to the match.
            return true;
        }
    }
    return false;
}

// Without a hash the condition is evaluated on each row the input gives. Probe has already reset
// the input for this outer row.
bool ETKeyedSelect::MoveToPassingRow()
{
    while (m_leftOperand->Move(ETMoveRequest(DSI::DSI_DIR_NEXT, 1)))
    {
        if (ET_TRUE == m_rightOperand->Evaluate())
        {
            return true;
        }
    }
    return false;
}

void ETKeyedSelect::GiveRowsUnvisited()
{
    // A hash already made keeps bookmarks.
    Forget();
    m_judgesByKeyBytes = m_canJudgeByKeyBytes;
}

// With bookmarks an equal hash makes only a candidate, since different keys can share a hash, and
// DoMove evaluates the condition afterwards. With key bytes no later test follows, so length and
// bytes are compared in full.
bool ETKeyedSelect::Matches(uint64_t in_entry) const
{
    if (HashAt(in_entry) != m_probeHash)
    {
        return false;
    }
    if (!m_judgesByKeyBytes)
    {
        return true;
    }
    const uint32_t length = KeyLengthAt(in_entry);
    return (length == m_probeKeys.size()) &&
           (0 == std::memcmp(EntryAt(in_entry) + m_entryHeadSize, m_probeKeys.data(), length));
}

bool ETKeyedSelect::VisitRow(uint64_t in_entry)
{
    if (!m_leftOperand->GotoBookmark(EntryAt(in_entry) + sizeof(uint64_t)))
    {
        return false;
    }
    // A jump is a move to the conditions that keep their last answer until
    // their row moves (LIKE among them), as a step is.
    m_leftOperand->NotifyCacheInvalidationListeners();
    return true;
}

// Returns false at the first null key, as such a row can match nothing. out_hash is then
// unchanged, but io_keyBytes may already hold the bytes of earlier keys.
bool ETKeyedSelect::HashKeys(bool in_isInner, uint64_t& out_hash, std::string& io_keyBytes)
{
    uint64_t hash = 0;
    for (size_t index = 0; index < m_keys.size(); ++index)
    {
        ETDataRequest& request = in_isInner ? *m_innerData[index] : *m_outerData[index];
        Support::SqlData* const data = request.GetSqlData();
        // The request is used again for each row, so the last row's null mark and length are
        // cleared first.
        data->SetNull(false);
        data->SetLength(0);
        Key& key = m_keys[index];
        (in_isInner ? key.m_inner : key.m_outer)->RetrieveData(request);
        if (data->IsNull())
        {
            return false;
        }
        // The untrimmed value is hashed, so the hasher itself must give equal hashes to values
        // that differ only in what the trimmer removes. Matches would otherwise turn them down
        // before comparing bytes.
        hash = CombineHashes(
            hash, key.m_hasher->Hash(static_cast<const unsigned char*>(data->GetBuffer()), data->GetLength()));
        if (m_judgesByKeyBytes)
        {
            const std::pair<const unsigned char*, uint32_t> bytes = KeyBytesOf(index, *data);
            AppendLength(io_keyBytes, bytes.second);
            io_keyBytes.append(reinterpret_cast<const char*>(bytes.first), bytes.second);
        }
    }
    out_hash = hash;
    return true;
}

// Without a trimmer the pointer is the value's own buffer, so it must be used before the next
// retrieval into the same request.
std::pair<const unsigned char*, uint32_t> ETKeyedSelect::KeyBytesOf(size_t in_key, Support::SqlData& in_value)
{
    const unsigned char* const bytes = static_cast<const unsigned char*>(in_value.GetBuffer());
    if (m_trimmers[in_key].IsNull())
    {
        return {bytes, in_value.GetLength()};
    }
    const Support::RightTrimResult trimmed = m_trimmers[in_key]->RightTrim(bytes, in_value.GetLength());
    return {trimmed.m_data, trimmed.m_byteLength};
}

// Unlike HashKeys this goes on after a null: 'N' marks it, which keeps it apart from an empty
// value, written as 'V' and length 0. The keys (null, 'ab') append 'N', 'V', four bytes of length
// and 'ab', 8 bytes for single-byte characters. For an UNTOLD key, different texts do not prove
// different values.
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
        // Values the comparison finds equal give the same text where their
        // bytes tell it.
        const std::pair<const unsigned char*, uint32_t> bytes =
            (KeyBytes::UNTOLD == m_keys[index].m_bytes)
                ? std::make_pair(static_cast<const unsigned char*>(data->GetBuffer()), data->GetLength())
                : KeyBytesOf(index, *data);
        io_text.push_back('V');
        AppendLength(io_text, bytes.second);
        io_text.append(reinterpret_cast<const char*>(bytes.first), bytes.second);
    }
}

void ETKeyedSelect::Fill()
{
    Forget();
    m_bookmarkSize = m_leftOperand->GetBookmarkSize();
    m_filledExecution = m_context.GetExecutionNumber();
    m_isFilled = true;
    // An input whose rows cannot be found again (some give bookmarks only
    // before they are read) is filtered as its rows pass, for each outer row.
    m_passesRows = (0 == m_bookmarkSize);
    if (m_passesRows)
    {
        return;
    }
    const std::atomic<bool>& isCanceled = m_context.IsCanceled();
    std::vector<unsigned char> bookmark(m_bookmarkSize);
    if (m_judgesByKeyBytes)
    {
        // There is one start more than there are rows, so row r's keys run from start r to start r
        // + 1. Rows with 11 and 9 key bytes give 0, 11, 20.
        m_keyStarts.push_back(0);
    }
    m_leftOperand->Reset();
    while (m_leftOperand->Move(ETMoveRequest(DSI::DSI_DIR_NEXT, 1)))
    {
        CheckAndThrowIfCanceled(isCanceled);
        uint64_t hash = 0;
        const size_t keysStart = m_readKeys.size();
        if (!HashKeys(true, hash, m_readKeys))
        {
            // A null in the second key leaves the first key's bytes behind; uncut, they would be
            // counted into the next kept row's keys.
            m_readKeys.resize(keysStart);
            continue;
        }
        m_hashes.push_back(hash);
        if (m_judgesByKeyBytes)
        {
            m_keyStarts.push_back(m_readKeys.size());
            continue;
        }
        m_leftOperand->GetBookmark(bookmark.data());
        m_bookmarks.insert(m_bookmarks.end(), bookmark.begin(), bookmark.end());
    }
    OrderByBucket();
}

// A counting sort: one pass adds up the bytes each bucket needs, a second copies the entries into
// place. Rows of one bucket keep their reading order.
void ETKeyedSelect::OrderByBucket()
{
    // A power of two at least the rows: a bucket holds about one key.
    uint64_t bucketCount = 1;
    while (bucketCount < m_hashes.size())
    {
        bucketCount <<= 1;
    }
    // With a power of two the mask takes the hash's low bits: 3 rows give 4 buckets and mask 3, so
    // hash 9 goes to bucket 1. No rows give one empty bucket, which Probe can look up like any
    // other.
    m_bucketMask = bucketCount - 1;
    // The head is the 8-byte hash and then a 4-byte key length or the bookmark. A row with 11 key
    // bytes takes 12 + 11 = 23 bytes, one with an 8-byte bookmark 16.
    m_entryHeadSize = sizeof(uint64_t) + (m_judgesByKeyBytes ? sizeof(uint32_t) : m_bookmarkSize);
    const auto keyLengthOf = [this](uint64_t in_row) {
        return m_judgesByKeyBytes ? (m_keyStarts[in_row + 1] - m_keyStarts[in_row]) : 0;
    };
    m_bucketStarts.assign(bucketCount + 1, 0);
    for (uint64_t row = 0; row < m_hashes.size(); ++row)
    {
        // Sizes go one slot late so that the running sum turns them into starts. With 16-byte
        // entries and hashes 5, 2 and 9 the slots hold 0, 0, 32, 16, 0 and then 0, 0, 32, 48, 48:
        // bucket 1 is bytes 0 to 32, bucket 2 is 32 to 48.
        m_bucketStarts[(m_hashes[row] & m_bucketMask) + 1] += m_entryHeadSize + keyLengthOf(row);
    }
    for (uint64_t bucket = 0; bucket < bucketCount; ++bucket)
    {
        m_bucketStarts[bucket + 1] += m_bucketStarts[bucket];
    }
    // The next free byte of each bucket. It is a copy because the second pass advances it, while
    // Probe needs the starts unchanged.
    std::vector<uint64_t> places(m_bucketStarts.begin(), m_bucketStarts.end() - 1);
    m_entries.resize(m_bucketStarts.back());
    for (uint64_t row = 0; row < m_hashes.size(); ++row)
    {
        uint64_t& place = places[m_hashes[row] & m_bucketMask];
        unsigned char* const entry = m_entries.data() + place;
        std::memcpy(entry, &m_hashes[row], sizeof(uint64_t));
        const uint64_t keyLength = keyLengthOf(row);
        if (m_judgesByKeyBytes)
        {
            const uint32_t length = Support::tavro_number_cast_throw<uint32_t>(keyLength, __func__, __FILE__, __LINE__);
            std::memcpy(entry + sizeof(uint64_t), &length, sizeof(length));
            std::memcpy(entry + m_entryHeadSize, m_readKeys.data() + m_keyStarts[row], keyLength);
        }
        else
        {
            std::memcpy(entry + sizeof(uint64_t), m_bookmarks.data() + (row * m_bookmarkSize), m_bookmarkSize);
        }
        place += m_entryHeadSize + keyLength;
    }
    // Taken before the swaps empty m_hashes. Swapping with a temporary releases the memory, which
    // clear alone need not do.
    m_hashedRowCount = m_hashes.size();
    // The rows in reading order are no longer needed.
    std::vector<uint64_t>().swap(m_hashes);
    std::vector<unsigned char>().swap(m_bookmarks);
    std::string().swap(m_readKeys);
    std::vector<uint64_t>().swap(m_keyStarts);
}

const unsigned char* ETKeyedSelect::EntryAt(uint64_t in_entry) const
{
    return m_entries.data() + in_entry;
}

// Entries with key bytes vary in length and can start at any offset, so the hash is copied out
// instead of read through a cast pointer.
uint64_t ETKeyedSelect::HashAt(uint64_t in_entry) const
{
    uint64_t hash = 0;
    std::memcpy(&hash, EntryAt(in_entry), sizeof(hash));
    return hash;
}

// The length is the last four bytes of the head. With bookmarks it is 0, which makes EntrySizeAt
// the head size alone.
uint32_t ETKeyedSelect::KeyLengthAt(uint64_t in_entry) const
{
    uint32_t length = 0;
    if (m_judgesByKeyBytes)
    {
        std::memcpy(&length, EntryAt(in_entry) + m_entryHeadSize - sizeof(length), sizeof(length));
    }
    return length;
}

uint64_t ETKeyedSelect::EntrySizeAt(uint64_t in_entry) const
{
    return m_entryHeadSize + KeyLengthAt(in_entry);
}

// m_judgesByKeyBytes stays as it is: it is a chosen mode, not part of the hash.
void ETKeyedSelect::Forget()
{
    m_hashes.clear();
    m_bookmarks.clear();
    m_readKeys.clear();
    m_keyStarts.clear();
    m_entries.clear();
    m_hashedRowCount = 0;
    m_bucketStarts.clear();
    m_bucketMask = 0;
    m_next = 0;
    m_end = 0;
    m_isFilled = false;
    m_isProbed = false;
    m_passesRows = false;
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
    // This has to follow Fill, which calls Forget and so clears m_isProbed and the range.
    m_isProbed = true;
    m_next = 0;
    m_end = 0;
    m_probeKeys.clear();
    m_isPassingOuterRow = isOuterRowTrue;
    if (m_passesRows)
    {
        m_leftOperand->Reset();
        return;
    }
    // The range stays empty for a rejected outer row or a null key. A rejected row must not go
    // further, as the hash may not be filled and m_bucketStarts may have no slots.
    if (!isOuterRowTrue || !HashKeys(false, m_probeHash, m_probeKeys))
    {
        return;
    }
    const uint64_t bucket = m_probeHash & m_bucketMask;
    m_next = m_bucketStarts[bucket];
    m_end = m_bucketStarts[bucket + 1];
}

} // namespace SQLEngine
} // namespace Tavro
