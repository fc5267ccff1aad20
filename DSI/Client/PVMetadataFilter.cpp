/*
 * Filters metadata rows by matching a string column against a LIKE pattern. The constructor
 * compiles pattern and escape into a matcher, and Filter then runs that matcher on the raw bytes
 * of the current cell. The pattern text is kept as well, for clones, for logging and for the
 * restriction generators that Accept hands the filter to. A null pattern leaves the matcher null
 * and lets each row pass.
 */
#include "DSI/PVMetadataFilter.h"

#include "DSI/DSIColumnMetadata.h"
#include "DSI/DSIMetadataRestrictionGenerator.h"
#include "Support/Tavro.h"

#include <string>

namespace Tavro {
namespace DSI {

using Support::tavro_wstring;

PVMetadataFilter::PVMetadataFilter(IConnection* in_connection, const tavro_wstring& in_pattern,
                                   const tavro_wstring& in_escape, DSIOutputMetadataColumnTag in_tag, bool in_isWide)
    : StringMetadataFilter(in_connection, in_tag, in_isWide), m_filterValue(in_pattern), m_escape(in_escape)
{
    CreateLikeMatcher();
    TAVRO_ASSERT(m_filterValue.IsNull() == m_likeMatcher.IsNull());
}

PVMetadataFilter::~PVMetadataFilter() = default;

// Compiled once, for the bytes of the column's encoding, by the default
// collation: rows are then matched without decoding them.
void PVMetadataFilter::CreateLikeMatcher()
{
    if (m_filterValue.IsNull())
    {
        return;
    }
    const std::string pattern = m_filterValue.GetAsEncodedBytes(GetEncoding());
    const std::string escape = m_escape.GetAsEncodedBytes(GetEncoding());
    m_likeMatcher = DSIColumnMetadata::GetDefaultCollation()->CreateLikeMatcher(
        reinterpret_cast<const unsigned char*>(pattern.data()), static_cast<uint32_t>(pattern.size()),
        reinterpret_cast<const unsigned char*>(escape.data()), static_cast<uint32_t>(escape.size()), GetEncoding());
}

Support::AutoPtr<DSIMetadataFilter> PVMetadataFilter::Clone() const
{
    // The constructor runs again for the copy, so it compiles a matcher of its own and shares none
    // with this filter.
    return Support::AutoPtr<DSIMetadataFilter>(
        new PVMetadataFilter(GetConnection(), m_filterValue, m_escape, GetTag(), IsWide()));
}

bool PVMetadataFilter::Filter() const
{
    return m_likeMatcher.IsNull() || m_likeMatcher->Match(GetCellBytes(), GetCellLength());
}

void PVMetadataFilter::LogFilter(Support::ILogger* in_log) const
{
    LogFilterString(in_log, "PVMetadataFilter", m_filterValue);
}

void PVMetadataFilter::Accept(DSIMetadataRestrictionGenerator* in_generator) const
{
    TAVRO_ASSERT(in_generator);
    in_generator->Visit(this);
}

void PVMetadataFilter::GetStringFilterValue(tavro_wstring& out_value) const
{
    out_value = m_filterValue;
}

bool PVMetadataFilter::HasSearchPattern() const
{
    static const tavro_wstring UNDERSCORE(L"_");
    static const tavro_wstring PERCENT(L"%");
    if (m_filterValue.IsNull())
    {
        return false;
    }
    // An escape counts even without a wildcard: with the escape \, the pattern a\\b must still be
    // unescaped before it can be compared as plain text. A null or empty escape is not searched
    // for.
    const bool hasEscape = !m_escape.IsNull() && !m_escape.IsEmpty() && (0 <= m_filterValue.Find(m_escape));
    return (0 <= m_filterValue.Find(UNDERSCORE)) || (0 <= m_filterValue.Find(PERCENT)) || hasEscape;
}

} // namespace DSI
} // namespace Tavro
