// The parameter rows of one execution as the data store sees them: rows the
// application marked SQL_PARAM_IGNORE are left out, and the rest are numbered
// 1, 2, 3 ... without gaps. Kept as runs of consecutive rows (chunks), so the
// numbers map back to application rows, for example in diagnostics.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tavro {
namespace ODBC {

class AppDescriptor;

class ParameterSets
{
public:
    /// A run of rows that are not ignored.
    struct ParamSetChunk
    {
        uint64_t StartOffset;     // application row index (0-based) of its first row
        uint64_t Length;          // rows in the run, at least 1
        uint64_t DSIIStartOffset; // rows not ignored before the run
    };

    /// The rows of an array of in_arraySize rows whose operation array (one
    /// value per row, may be null) marks rows to ignore with
    /// SQL_PARAM_IGNORE. Without parameters there is exactly one row.
    ParameterSets(uint64_t in_arraySize, const uint16_t* in_operations, bool in_hasParameters);

    /// The rows of the APD's parameter array: its array size and operation
    /// array (SQL_ATTR_PARAMSET_SIZE, SQL_ATTR_PARAM_OPERATION_PTR).
    ParameterSets(const AppDescriptor& in_apd, bool in_hasParameters);

    ParameterSets(const ParameterSets& in_other);
    ParameterSets& operator=(const ParameterSets& in_other);

    /// Walks the rows the data store sees, chunk by chunk. Not positioned at
    /// first (on no row), unless made with the position flag, which moves to
    /// the first row at once.
    class Iterator
    {
    public:
        Iterator(const ParameterSets& in_sets, bool in_position);

        /// Moves to the next row; false, and no longer positioned, after the
        /// last one. out_row is the 1-based application row.
        bool GetNextParameterSet(uint64_t& out_row);

        /// Whether the iterator is on a row.
        bool IsPositioned() const;

        /// The 1-based application row it is on; 0 when not positioned.
        uint64_t GetCurrentRow() const;

        /// Rows the data store sees, fixed at construction.
        uint64_t GetCount() const { return m_count; }

    private:
        const std::vector<ParamSetChunk>* m_chunks;
        uint64_t m_count;
        size_t m_currentChunk;
        uint64_t m_position;
    };

    /// Rebuilds the chunks and counts.
    void CreateChunks(uint64_t in_arraySize, const uint16_t* in_operations, bool in_hasParameters);

    /// Every row, ignored ones included.
    uint64_t GetTotalNumParameterSets() const { return m_totalNumParamSets; }

    /// The rows the data store sees.
    uint64_t GetNumParameterSets() const { return m_numParamSets; }

    /// The 1-based application row number of a data-store parameter set,
    /// tolerant of what diagnostics carry: 0 and negative numbers (no row,
    /// unknown row) come back unchanged, a number beyond the sets gives -2.
    int64_t MapDSIIParameterSetToApplicationParameterSet(int64_t in_dsiParameterSet) const;

    /// The 1-based application row number of a data-store parameter set,
    /// which must lie in 1 ... GetNumParameterSets().
    uint64_t MapDSIIParameterSetToApplicationParameterSetStrict(uint64_t in_dsiParameterSet) const;

    /// The data-store parameter set (from 1) of an application row index
    /// (from 0), which must be a row that is not ignored.
    uint64_t MapApplicationParameterSetToDSIIParameterSet(uint64_t in_physicalIndex) const;

    /// The application row index (from 0) of a data-store parameter set,
    /// which must lie in 1 ... GetNumParameterSets().
    uint64_t GetApplicationRowIndex(uint64_t in_dsiParameterSet) const;

    const std::vector<ParamSetChunk>& GetChunks() const { return *m_chunks; }

private:
    /// The chunk holding the 0-based data-store index, which must be below
    /// GetNumParameterSets(); tries the one found last before searching, since
    /// sets are mostly visited in order.
    const ParamSetChunk& FindChunk(uint64_t in_dsiIndex) const;

    /// The runs are the shared single row's rather than the own ones.
    bool IsShared() const { return m_chunks != &m_ownChunks; }

    std::vector<ParamSetChunk> m_ownChunks;
    // The own runs, or the shared run of a single row.
    const std::vector<ParamSetChunk>* m_chunks;
    uint64_t m_totalNumParamSets;
    uint64_t m_numParamSets;
    // An index rather than a pointer, so that copies need no fixing up.
    // Atomic: the diagnostics map row numbers through it under their own
    // lock, possibly on a thread of the data store, while the execution's
    // thread looks up statuses. Any stored index names a valid chunk, and
    // every lookup checks that it covers the set before using it.
    mutable std::atomic<size_t> m_lastChunk;
};

} // namespace ODBC
} // namespace Tavro
