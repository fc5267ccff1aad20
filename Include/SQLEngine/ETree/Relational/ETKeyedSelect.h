#pragma once

#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/Relational/ETSelect.h"
#include "Support/AutoPtr.h"
#include "Support/IHasher.h"
#include "Support/SharedObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tavro {
namespace Support {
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
// The input must have bookmarks, and its rows must stay the same during a
// run. The hash outlives the closes and opens a correlated subquery makes for
// each outer row; it is made again in a later run, or after a close for good.
class ETKeyedSelect : public ETSelect
{
public:
    // One equality: the inner and outer values, both of the comparison's
    // type, and a hasher of that type that agrees with the comparison.
    struct Key
    {
        Support::SharedPtr<ETValueExpr> m_inner;
        Support::SharedPtr<ETValueExpr> m_outer;
        Support::AutoPtr<Support::IHasher> m_hasher;
        Support::SqlTypeMetadata* m_type;
    };

    // The condition is the whole condition less the outer row's, which may
    // be null. No keys, or a key without its values or hasher, raise the
    // invalid-argument error.
    // in_readsOuterRowOnlyInKeys: nothing but the keys' outer values reads
    // the outer row (see AppendOuterKeys).
    ETKeyedSelect(Support::AutoPtr<ETRelationalExpr> in_input, Support::AutoPtr<ETBooleanExpr> in_condition,
                  Support::AutoPtr<ETBooleanExpr> in_outerCondition, std::vector<Key> in_keys,
                  const DSIExtExecutorContext& in_context, bool in_readsOuterRowOnlyInKeys);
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
    // The outer row's key values, each as a NULL mark or its bytes, appended:
    // outer rows of the same text get the same rows.
    void AppendOuterKeys(std::string& io_text);

    // Whether the select is open and the outer row fails its own condition
    // (this select then gives no row for it); false without that condition.
    bool IsOuterRowRejected();
    bool HasOuterCondition() const { return !m_outerCondition.IsNull(); }

    // The rows hashed since the last fill (those with no NULL key).
    size_t GetHashedRowCount() const { return (0 == m_entrySize) ? 0 : m_entries.size() / m_entrySize; }

private:
    // One value per key into its request: the hash of them all, or false
    // when one is NULL.
    bool HashKeys(bool in_isInner, uint64_t& out_hash);
    // Stands the input on the hashed row at that position; false when its
    // bookmark finds no row.
    bool VisitRow(uint64_t in_row);
    // Reads the input once and hashes its rows.
    void Fill();
    // Puts the rows read in the order of their buckets.
    void OrderByBucket();
    // The hashed row at that position in bucket order, and its hash.
    const unsigned char* EntryAt(uint64_t in_row) const;
    uint64_t HashAt(uint64_t in_row) const;
    void Forget();
    // The rows of the outer row's keys, or none when the outer row's
    // condition is not TRUE; fills the hash first if it passes.
    void Probe();

    Support::AutoPtr<ETBooleanExpr> m_outerCondition;
    std::vector<Key> m_keys;
    // A request per key and side, of the key's type.
    std::vector<std::unique_ptr<ETDataRequest>> m_innerData;
    std::vector<std::unique_ptr<ETDataRequest>> m_outerData;
    const DSIExtExecutorContext& m_context;
    // The rows read, in reading order: the hash of each row's keys, and its
    // bookmark at its position times the bookmark size. Once all are read,
    // one array in bucket order (a bucket is the hash's low bits) of an
    // entry per row, its hash followed by its bookmark, so that a probe
    // finds both on one line of memory; the rows of bucket b are those from
    // m_bucketStarts[b] to m_bucketStarts[b + 1].
    std::vector<uint64_t> m_hashes;
    std::vector<unsigned char> m_bookmarks;
    std::vector<unsigned char> m_entries;
    std::vector<uint64_t> m_bucketStarts;
    uint64_t m_bucketMask;
    uint32_t m_bookmarkSize;
    uint64_t m_entrySize;
    // The probe's hash and the rows of its bucket not yet visited.
    uint64_t m_probeHash;
    uint64_t m_next;
    uint64_t m_end;
    uint64_t m_filledExecution;
    bool m_isFilled;
    bool m_isProbed;
    bool m_isOpen;
    const bool m_readsOuterRowOnlyInKeys;
};

} // namespace SQLEngine
} // namespace Tavro
