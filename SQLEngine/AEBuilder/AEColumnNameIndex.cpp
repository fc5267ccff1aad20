#include "SQLEngine/AEBuilder/AEColumnNameIndex.h"

#include "SQLEngine/SESqlEngineException.h"

#include <algorithm>
#include <numeric>
#include <string>

namespace Tavro {
namespace SQLEngine {

using Support::tavro_wstring;

void AEColumnNameIndex::Reserve(size_t in_count)
{
    m_asciiColumns.reserve(in_count);
}

void AEColumnNameIndex::Add(const tavro_wstring& in_name)
{
    // Column numbers are 16 bits, as in every relation.
    if (UINT16_MAX == m_count)
    {
        SETHROW(SE_ERR_MAX_COLUMNS_IN_SELECT_EXCEEDED, std::to_string(UINT16_MAX));
    }
    size_t hash = 0;
    if (HashAscii(in_name, hash))
    {
        m_isSorted = m_isSorted && (m_asciiColumns.empty() || (m_asciiColumns.back().first <= hash));
        m_asciiColumns.emplace_back(hash, m_count);
    }
    else
    {
        m_otherColumns.push_back(m_count);
    }
    ++m_count;
}

bool AEColumnNameIndex::HashAscii(const tavro_wstring& in_name, size_t& out_hash)
{
    // FNV-1a over the units with ASCII letters lower-cased.
    size_t hash = 14695981039346656037ULL;
    const UChar* units = in_name.GetConstBuffer();
    const int32_t length = in_name.GetLength();
    for (int32_t position = 0; position < length; ++position)
    {
        UChar unit = units[position];
        if (unit >= 0x80)
        {
            return false;
        }
        if (unit >= u'A' && unit <= u'Z')
        {
            unit = static_cast<UChar>(unit + (u'a' - u'A'));
        }
        hash = (hash ^ unit) * 1099511628211ULL;
    }
    out_hash = hash;
    return true;
}

namespace {

// Orders an entry of the ASCII names against a hash, either way round.
struct HashOrder
{
    bool operator()(const std::pair<size_t, uint16_t>& in_entry, size_t in_hash) const
    {
        return in_entry.first < in_hash;
    }
    bool operator()(size_t in_hash, const std::pair<size_t, uint16_t>& in_entry) const
    {
        return in_hash < in_entry.first;
    }
};

} // namespace

std::vector<uint16_t> AEColumnNameIndex::Candidates(const tavro_wstring& in_name) const
{
    size_t hash = 0;
    if (!HashAscii(in_name, hash))
    {
        std::vector<uint16_t> every(m_count);
        std::iota(every.begin(), every.end(), static_cast<uint16_t>(0));
        return every;
    }
    if (!m_isSorted)
    {
        std::sort(m_asciiColumns.begin(), m_asciiColumns.end());
        m_isSorted = true;
    }
    const auto named = std::equal_range(m_asciiColumns.begin(), m_asciiColumns.end(), hash, HashOrder());
    std::vector<uint16_t> candidates;
    candidates.reserve(static_cast<size_t>(named.second - named.first) + m_otherColumns.size());
    auto other = m_otherColumns.begin();
    for (auto entry = named.first; entry != named.second; ++entry)
    {
        for (; (other != m_otherColumns.end()) && (*other < entry->second); ++other)
        {
            candidates.push_back(*other);
        }
        candidates.push_back(entry->second);
    }
    candidates.insert(candidates.end(), other, m_otherColumns.end());
    return candidates;
}

} // namespace SQLEngine
} // namespace Tavro
