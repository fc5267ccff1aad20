#include "SQLEngine/AEBuilder/AEColumnNameIndex.h"

#include "SQLEngine/SESqlEngineException.h"

#include <algorithm>
#include <iterator>
#include <numeric>
#include <string>

namespace Tavro {
namespace SQLEngine {

using Support::tavro_wstring;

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
        m_asciiColumns[hash].push_back(m_count);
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

std::vector<uint16_t> AEColumnNameIndex::Candidates(const tavro_wstring& in_name) const
{
    size_t hash = 0;
    if (!HashAscii(in_name, hash))
    {
        std::vector<uint16_t> every(m_count);
        std::iota(every.begin(), every.end(), static_cast<uint16_t>(0));
        return every;
    }
    const auto found = m_asciiColumns.find(hash);
    if (m_asciiColumns.end() == found)
    {
        return m_otherColumns;
    }
    if (m_otherColumns.empty())
    {
        return found->second;
    }
    std::vector<uint16_t> candidates;
    candidates.reserve(found->second.size() + m_otherColumns.size());
    std::merge(found->second.begin(), found->second.end(), m_otherColumns.begin(), m_otherColumns.end(),
               std::back_inserter(candidates));
    return candidates;
}

} // namespace SQLEngine
} // namespace Tavro
