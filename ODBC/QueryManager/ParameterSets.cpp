/*
 * Translates between the application's parameter rows and the consecutive set numbers the data
 * store sees, which leave out ignored rows. CreateChunks stores the rows to run as ordered runs,
 * each with its first row, its length and the number of sets before it. Operations {0, 1, 0, 0}
 * give {0, 1, 0} and {2, 2, 1}, three sets in all. Lookups find the run holding a number and shift
 * by the difference of its two offsets; Iterator walks the same runs. Set numbers and row numbers
 * start at 1, row indexes and offsets at 0.
 */
#include "ODBC/ParameterSets.h"

#include "ODBC/AppDescriptor.h"
#include "Support/Tavro.h"
#include "Tools/trace.h"

#include <algorithm>
#include <cinttypes>

namespace Tavro {
namespace ODBC {

namespace {

// SQL_PARAM_IGNORE: any other operation value processes the row.
constexpr uint16_t PARAM_IGNORE = 1;

// What diagnostics show for a row that cannot be told.
constexpr int64_t ROW_NUMBER_UNKNOWN = -2;

// The one run of an execution of a single row, with or without parameters:
// shared by every such execution, so making it allocates nothing.
const std::vector<ParameterSets::ParamSetChunk>& SingleRowChunks()
{
    static const std::vector<ParameterSets::ParamSetChunk> chunks{ParameterSets::ParamSetChunk{0, 1, 0}};
    return chunks;
}

} // namespace

ParameterSets::ParameterSets(uint64_t in_arraySize, const uint16_t* in_operations, bool in_hasParameters)
    : m_chunks(&m_ownChunks), m_totalNumParamSets(0), m_numParamSets(0), m_lastChunk(0)
{
    CreateChunks(in_arraySize, in_operations, in_hasParameters);
}

ParameterSets::ParameterSets(const AppDescriptor& in_apd, bool in_hasParameters)
    : ParameterSets(in_apd.GetHeader().GetArraySize(),
                    static_cast<const uint16_t*>(in_apd.GetHeader().GetArrayStatusPtr()), in_hasParameters)
{
}

// A plain copy of m_chunks would point into the other object's vector, so it is redirected to this
// object's own unless it refers to the shared single-row vector.
ParameterSets::ParameterSets(const ParameterSets& in_other)
    : m_ownChunks(in_other.m_ownChunks),
      m_chunks(in_other.IsShared() ? in_other.m_chunks : &m_ownChunks),
      m_totalNumParamSets(in_other.m_totalNumParamSets),
      m_numParamSets(in_other.m_numParamSets),
      m_lastChunk(0)
{
}

ParameterSets& ParameterSets::operator=(const ParameterSets& in_other)
{
    m_ownChunks = in_other.m_ownChunks;
    m_chunks = in_other.IsShared() ? in_other.m_chunks : &m_ownChunks;
    m_totalNumParamSets = in_other.m_totalNumParamSets;
    m_numParamSets = in_other.m_numParamSets;
    // The remembered index may lie beyond the end of a shorter new list, and FindChunk indexes
    // with it straight away.
    m_lastChunk.store(0, std::memory_order_relaxed);
    return *this;
}

void ParameterSets::CreateChunks(uint64_t in_arraySize, const uint16_t* in_operations, bool in_hasParameters)
{
    m_ownChunks.clear();
    m_chunks = &m_ownChunks;
    m_lastChunk.store(0, std::memory_order_relaxed);
    m_totalNumParamSets = in_hasParameters ? in_arraySize : 1;
    if (!in_hasParameters || ((1 == in_arraySize) && (nullptr == in_operations)))
    {
        m_chunks = &SingleRowChunks();
    }
    else if ((0 != in_arraySize) && (nullptr == in_operations))
    {
        m_ownChunks.push_back(ParamSetChunk{0, in_arraySize, 0});
    }
    else
    {
        // One pass closes a run at each ignored row that follows a processed one; before counts
        // the sets in the runs already closed. An array size of 0 also comes here, possibly with a
        // null in_operations, but the loop then never reads it.
        bool inRun = false;
        uint64_t runStart = 0;
        uint64_t before = 0;
        for (uint64_t row = 0; row < in_arraySize; ++row)
        {
            if (PARAM_IGNORE == in_operations[row])
            {
                if (inRun)
                {
                    TAVRO_ASSERT(row > runStart);
                    m_ownChunks.push_back(ParamSetChunk{runStart, row - runStart, before});
                    before += row - runStart;
                    inRun = false;
                }
            }
            else if (!inRun)
            {
                runStart = row;
                inRun = true;
            }
        }
        if (inRun)
        {
            m_ownChunks.push_back(ParamSetChunk{runStart, in_arraySize - runStart, before});
        }
    }
    m_numParamSets = m_chunks->empty() ? 0 : (m_chunks->back().DSIIStartOffset + m_chunks->back().Length);
}

const ParameterSets::ParamSetChunk& ParameterSets::FindChunk(uint64_t in_dsiIndex) const
{
    TAVRO_ASSERT(in_dsiIndex < m_numParamSets);
    // Tries the run of the previous lookup first, which suits callers going through the sets in
    // order. The index is only a hint that is checked against the wanted number, so relaxed
    // ordering is enough and a value left by another thread costs no more than a search.
    const ParamSetChunk& last = (*m_chunks)[m_lastChunk.load(std::memory_order_relaxed)];
    if ((last.DSIIStartOffset <= in_dsiIndex) && (in_dsiIndex < last.DSIIStartOffset + last.Length))
    {
        return last;
    }
    // The last chunk starting at or before the index.
    const auto after = std::upper_bound(
        m_chunks->begin(), m_chunks->end(), in_dsiIndex,
        [](uint64_t in_index, const ParamSetChunk& in_chunk) { return in_index < in_chunk.DSIIStartOffset; });
    // Cannot go below 0, as the first run starts at set offset 0.
    const size_t found = static_cast<size_t>(after - m_chunks->begin()) - 1;
    m_lastChunk.store(found, std::memory_order_relaxed);
    return (*m_chunks)[found];
}

uint64_t ParameterSets::MapDSIIParameterSetToApplicationParameterSetStrict(uint64_t in_dsiParameterSet) const
{
    if ((0 == in_dsiParameterSet) || (in_dsiParameterSet > m_numParamSets))
    {
        Support::tavro_abort(__func__, __FILE__, __LINE__,
                             "Invalid row %" PRIu64 " passed in (must be in [1, %" PRIu64 "])", in_dsiParameterSet,
                             m_numParamSets);
    }
    return GetApplicationRowIndex(in_dsiParameterSet) + 1;
}

uint64_t ParameterSets::GetApplicationRowIndex(uint64_t in_dsiParameterSet) const
{
    TAVRO_ASSERT((0 != in_dsiParameterSet) && (in_dsiParameterSet <= m_numParamSets));
    const ParamSetChunk& chunk = FindChunk(in_dsiParameterSet - 1);
    // Set 2 has offset 1, found in {2, 2, 1}: 1 - 1 + 2 gives row index 2.
    return in_dsiParameterSet - 1 - chunk.DSIIStartOffset + chunk.StartOffset;
}

uint64_t ParameterSets::MapApplicationParameterSetToDSIIParameterSet(uint64_t in_physicalIndex) const
{
    TAVRO_ASSERT(in_physicalIndex < GetTotalNumParameterSets());
    // The last chunk starting at or before the row; the remembered chunk is
    // left alone, it serves the lookups by set number.
    const auto after = std::upper_bound(
        m_chunks->begin(), m_chunks->end(), in_physicalIndex,
        [](uint64_t in_index, const ParamSetChunk& in_chunk) { return in_index < in_chunk.StartOffset; });
    // The row may fall before the first run or in a gap after one; both mean it is ignored. With
    // {0, 1, 0} and {2, 2, 1}, row index 1 lands on the first run but 1 >= 0 + 1 aborts, while row
    // index 3 gives 3 - 2 + 1 + 1 = set 3.
    if ((after == m_chunks->begin()) || (in_physicalIndex >= (after - 1)->StartOffset + (after - 1)->Length))
    {
        Support::tavro_abort(__func__, __FILE__, __LINE__, "Ignored parameter set index %" PRIu64 " passed in.",
                             in_physicalIndex);
    }
    const ParamSetChunk& chunk = *(after - 1);
    return in_physicalIndex - chunk.StartOffset + chunk.DSIIStartOffset + 1;
}

// Unlike the strict mapping, does not abort on a bad number: values of 0 or less pass through
// unchanged, and a number beyond the last set gives ROW_NUMBER_UNKNOWN.
int64_t ParameterSets::MapDSIIParameterSetToApplicationParameterSet(int64_t in_dsiParameterSet) const
{
    if (in_dsiParameterSet <= 0)
    {
        return in_dsiParameterSet;
    }
    const uint64_t dsiParameterSet = static_cast<uint64_t>(in_dsiParameterSet);
    if (dsiParameterSet > m_numParamSets)
    {
        TAVRO_TRACE(1, "Invalid DSII paramset %" PRId64 ", only %" PRIu64 " non-ignored paramsets in total.",
                    in_dsiParameterSet, m_numParamSets);
        return ROW_NUMBER_UNKNOWN;
    }
    const ParamSetChunk& chunk = FindChunk(dsiParameterSet - 1);
    // The row number grows by the ignored rows before the set; it fits the
    // signed range whenever the row index does.
    const uint64_t rowNumber = dsiParameterSet + chunk.StartOffset - chunk.DSIIStartOffset;
    if (rowNumber > static_cast<uint64_t>(INT64_MAX))
    {
        return ROW_NUMBER_UNKNOWN;
    }
    return static_cast<int64_t>(rowNumber);
}

// Keeps a pointer to the runs, so the ParameterSets must stay alive and unchanged while iterating.
// Asking for a position needs at least one set.
ParameterSets::Iterator::Iterator(const ParameterSets& in_sets, bool in_position)
    : m_chunks(in_sets.m_chunks), m_count(in_sets.GetNumParameterSets()), m_currentChunk(0), m_position(0)
{
    if (in_position)
    {
        uint64_t unused = 0;
        const bool moved = GetNextParameterSet(unused);
        TAVRO_ASSERT(moved);
    }
}

// m_position counts from 1 inside a run, with 0 meaning its first row is still to come, so
// StartOffset + m_position is a row number from 1: the runs {0, 1, 0} and {2, 2, 1} yield 1, 3 and
// 4. At the end out_row is left alone and further calls keep returning false.
bool ParameterSets::Iterator::GetNextParameterSet(uint64_t& out_row)
{
    const std::vector<ParamSetChunk>& chunks = *m_chunks;
    while ((m_currentChunk < chunks.size()) && (m_position >= chunks[m_currentChunk].Length))
    {
        ++m_currentChunk;
        m_position = 0;
    }
    if (m_currentChunk >= chunks.size())
    {
        m_position = 0;
        return false;
    }
    ++m_position;
    out_row = chunks[m_currentChunk].StartOffset + m_position;
    return true;
}

bool ParameterSets::Iterator::IsPositioned() const
{
    return (m_currentChunk < m_chunks->size()) && (0 != m_position);
}

uint64_t ParameterSets::Iterator::GetCurrentRow() const
{
    return IsPositioned() ? (*m_chunks)[m_currentChunk].StartOffset + m_position : 0;
}

} // namespace ODBC
} // namespace Tavro
