#pragma once

#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/Relational/ETSelect.h"
#include "Support/AutoPtr.h"
#include "Support/IHasher.h"
#include "Support/SharedObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Tavro {
namespace Support {
class RightTrimmer;
class SqlData;
class SqlTypeMetadata;
} // namespace Support

namespace SQLEngine {

class DSIExtExecutorContext;
class ETValueExpr;

// The WHERE clause of a correlated subquery that matches its rows to the
// outer row on equalities, read at the pace of a hash join: the first move of
// a run of the statement hashes the keys of every input row (the inner sides
// of the equalities) beside the row's bookmark, and each outer row then visits
// only the rows of its own keys' hash. The whole condition is still applied to
// the rows visited, so that the comparisons stay the judges of equality and
// the rest of the condition (inequalities against the outer row among it)
// applies as written. A condition of the outer row alone is evaluated before
// the probe, and before the hash is built: unless it is TRUE no row is
// visited, and the input is read only once an outer row passes it. A row or outer row with a
// NULL key is never visited, as the equality would not be TRUE.
//
// Where every key's bytes tell its equality, the condition is the keys'
// equalities alone and nothing reads the rows given (a COUNT(*), an
// EXISTS), the comparisons are left out: the hash keeps each row's key
// bytes instead of its bookmark, and the rows are judged by those bytes and
// given without moving the input to any.
//
// The input's rows must stay the same during a run. An input that gives no
// bookmarks when it is to be hashed is filtered as its rows pass, for each
// outer row, as a select would. The hash outlives the closes and opens a correlated subquery makes for
// each outer row; it is made again in a later run, or after a close for good.
class ETKeyedSelect : public ETSelect
{
public:
    // How the bytes of a key's values, in the comparison's type, tell
    // whether the comparison finds them equal.
    enum class KeyBytes
    {
        // Not at all: equal values may differ in bytes (-0.0 and 0.0, text
        // under a collation), so only the comparison judges.
        UNTOLD,
        // Equal exactly when their bytes are (exact integers).
        WHOLE,
        // Equal exactly when their bytes less trailing blanks are (text
        // compared byte by byte with trailing blanks ignored).
        RIGHT_TRIMMED,
    };

    // One equality: the inner and outer values, both of the comparison's
    // type, a hasher of that type that agrees with the comparison, and what
    // the values' bytes tell of it.
    struct Key
    {
        Support::SharedPtr<ETValueExpr> m_inner;
        Support::SharedPtr<ETValueExpr> m_outer;
        Support::AutoPtr<Support::IHasher> m_hasher;
        Support::SqlTypeMetadata* m_type;
        KeyBytes m_bytes = KeyBytes::UNTOLD;
    };

    // The condition is the whole condition less the outer row's, which may
    // be null. No keys, or a key without its values or hasher, raise the
    // invalid-argument error.
    // in_readsOuterRowOnlyInKeys: nothing but the keys' outer values reads
    // the outer row (see AppendOuterKeys). in_isConditionKeysAlone: the
    // condition is the keys' equalities and nothing else.
    ETKeyedSelect(Support::AutoPtr<ETRelationalExpr> in_input, Support::AutoPtr<ETBooleanExpr> in_condition,
                  Support::AutoPtr<ETBooleanExpr> in_outerCondition, std::vector<Key> in_keys,
                  const DSIExtExecutorContext& in_context, bool in_readsOuterRowOnlyInKeys,
                  bool in_isConditionKeysAlone);
    ~ETKeyedSelect() override;

    void Open(const Context& in_context) override;
    void Close() override;
    void Reset() override;
    // Forward only: first or next. Any other direction raises the
    // invalid-operation error.
    bool DoMove(const ETMoveRequest& in_request) override;
    Support::tavro_wstring GetLogString() const override;

    // Whether the rows this node gives for an outer row depend on nothing of
    // the outer row but the keys' outer values.
    bool ReadsOuterRowOnlyInKeys() const { return m_readsOuterRowOnlyInKeys; }
    // The outer row's key values, each as a NULL mark or its bytes (less
    // the trailing blanks where those are ignored), appended: outer rows of
    // the same text get the same rows.
    void AppendOuterKeys(std::string& io_text);

    // From now on, for a reader that reads nothing of the rows, the rows are
    // judged by their keys' bytes and given without moving the input to
    // them, where those bytes tell the condition's answer; else no effect.
    void GiveRowsUnvisited();

    // Whether the select is open and the outer row fails its own condition
    // (this select then gives no row for it); false without that condition.
    bool IsOuterRowRejected();
    bool HasOuterCondition() const { return !m_outerCondition.IsNull(); }

    // The rows hashed since the last fill (those with no NULL key).
    size_t GetHashedRowCount() const { return m_hashedRowCount; }

private:
    // One value per key into its request: the hash of them all, or false
    // when one is NULL. When the rows are judged by their key bytes, those
    // bytes go to io_keyBytes, each key's length first.
    bool HashKeys(bool in_isInner, uint64_t& out_hash, std::string& io_keyBytes);
    // The bytes of a key's value that tell its equality.
    std::pair<const unsigned char*, uint32_t> KeyBytesOf(size_t in_key, Support::SqlData& in_value);
    // Stands the input on the hashed row of the entry at that offset; false
    // when its bookmark finds no row. Not for rows judged by key bytes.
    bool VisitRow(uint64_t in_entry);
    // Whether the entry at that offset is a row the probe's keys match.
    bool Matches(uint64_t in_entry) const;
    // Reads the input once and hashes its rows.
    void Fill();
    // Puts the rows read in the order of their buckets.
    void OrderByBucket();
    // The entry at that offset in bucket order, its hash, its key bytes'
    // length (0 unless the rows are judged by them) and its size.
    const unsigned char* EntryAt(uint64_t in_entry) const;
    uint64_t HashAt(uint64_t in_entry) const;
    uint32_t KeyLengthAt(uint64_t in_entry) const;
    uint64_t EntrySizeAt(uint64_t in_entry) const;
    void Forget();
    // Moves the input to its next row that meets the condition, without a
    // hash.
    bool MoveToPassingRow();
    // The rows of the outer row's keys, or none when the outer row's
    // condition is not TRUE; fills the hash first if it passes.
    void Probe();

    Support::AutoPtr<ETBooleanExpr> m_outerCondition;
    std::vector<Key> m_keys;
    // A request per key and side, of the key's type.
    std::vector<std::unique_ptr<ETDataRequest>> m_innerData;
    std::vector<std::unique_ptr<ETDataRequest>> m_outerData;
    const DSIExtExecutorContext& m_context;
    // The trimmer of each key whose trailing blanks are ignored, else null.
    std::vector<Support::AutoPtr<Support::RightTrimmer>> m_trimmers;
    // The rows read, in reading order: the hash of each row's keys and its
    // bookmark at its position times the bookmark size or, when the rows
    // are judged by key bytes, its key bytes from m_keyStarts[row] to
    // m_keyStarts[row + 1]. Once all are read, one array in bucket order (a
    // bucket is the hash's low bits) of an entry per row, its hash followed
    // by its bookmark or by the length of its key bytes and the bytes, so
    // that a probe finds them on one line of memory; the entries of bucket
    // b are those from offset m_bucketStarts[b] to m_bucketStarts[b + 1].
    std::vector<uint64_t> m_hashes;
    std::vector<unsigned char> m_bookmarks;
    std::string m_readKeys;
    std::vector<uint64_t> m_keyStarts;
    std::vector<unsigned char> m_entries;
    std::vector<uint64_t> m_bucketStarts;
    uint64_t m_bucketMask;
    uint32_t m_bookmarkSize;
    // The entry's hash and bookmark, or hash and key bytes' length.
    uint64_t m_entryHeadSize;
    size_t m_hashedRowCount;
    // The probe's hash and key bytes, and the offsets of its bucket's
    // entries not yet visited.
    uint64_t m_probeHash;
    std::string m_probeKeys;
    uint64_t m_next;
    uint64_t m_end;
    uint64_t m_filledExecution;
    bool m_isFilled;
    bool m_isProbed;
    bool m_isOpen;
    const bool m_readsOuterRowOnlyInKeys;
    // Whether every key's bytes tell its equality and the condition is the
    // keys' equalities alone; the rows are judged by them once a reader
    // reads nothing of them.
    const bool m_canJudgeByKeyBytes;
    bool m_judgesByKeyBytes;
    // The input had no bookmarks when it was to be hashed: its rows are
    // filtered as they pass, and the probe only tells whether the outer row
    // passes its own condition.
    bool m_passesRows;
    bool m_isPassingOuterRow;
};

} // namespace SQLEngine
} // namespace Tavro
