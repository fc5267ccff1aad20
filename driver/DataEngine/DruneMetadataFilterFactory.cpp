/*
 * Chooses and implements the filters that decide which metadata rows are kept: case is ignored
 * when the connection's identifier case is SQL_IC_MIXED, and otherwise the default factory makes
 * the filter. Both case-insensitive filters work alike: the constructor lower-cases the search
 * text into bytes of the column's encoding, and Filter() does the same to the current cell before
 * comparing. A null search text lets the row through. The property is read when a filter is
 * created, so a later change of it leaves existing filters as they are.
 */
#include "driver/DataEngine/DruneMetadataFilterFactory.h"

#include "DSI/DSIConnPropertyKey.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/ICollation.h"
#include "DSI/IConnection.h"
#include "Support/AttributeData.h"
#include "Support/NameCase.h"

#include <sql.h>
#include <sqlext.h>

namespace Tavro {
namespace Drune {

using Support::AutoPtr;
using Support::tavro_wstring;

namespace {

// Lower-cases first and encodes second, because the case mapping works on text and not on encoded
// bytes. Search text and cell must both come through here with the same encoding, or equal names
// could yield different bytes.
std::string FoldedBytes(tavro_wstring in_text, Support::EncodingType in_encoding)
{
    return Support::NameToLower(in_text).GetAsEncodedBytes(in_encoding);
}

} // namespace

DruneCaseInsensitivePatternFilter::DruneCaseInsensitivePatternFilter(DSI::IConnection* in_connection,
                                                                     const tavro_wstring& in_pattern,
                                                                     const tavro_wstring& in_escape,
                                                                     DSI::DSIOutputMetadataColumnTag in_tag,
                                                                     bool in_isWide)
    : PVMetadataFilter(in_connection, in_pattern, in_escape, in_tag, in_isWide),
      m_pattern(in_pattern),
      m_escape(in_escape)
{
    // A null pattern leaves m_foldedMatcher null, which Filter() reads as no restriction.
    if (m_pattern.IsNull())
    {
        return;
    }
    // Compiled once, as the plain filter is, for the bytes of the column's
    // encoding; each cell is folded into the same bytes.
    const std::string pattern = FoldedBytes(m_pattern, GetEncoding());
    const std::string escape = m_escape.GetAsEncodedBytes(GetEncoding());
    m_foldedMatcher = DSI::DSIColumnMetadata::GetDefaultCollation()->CreateLikeMatcher(
        reinterpret_cast<const unsigned char*>(pattern.data()), static_cast<uint32_t>(pattern.size()),
        reinterpret_cast<const unsigned char*>(escape.data()), static_cast<uint32_t>(escape.size()), GetEncoding());
}

// Passes on the unfolded pattern and escape, so the copy compiles a matcher of its own and shares
// none with this filter.
AutoPtr<DSI::DSIMetadataFilter> DruneCaseInsensitivePatternFilter::Clone() const
{
    return AutoPtr<DSI::DSIMetadataFilter>(
        new DruneCaseInsensitivePatternFilter(GetConnection(), m_pattern, m_escape, GetTag(), IsWide()));
}

bool DruneCaseInsensitivePatternFilter::Filter() const
{
    if (m_foldedMatcher.IsNull())
    {
        return true;
    }
    // With the pattern "Sales%" the matcher was built from "sales%", so a cell "SALES_EU" becomes
    // "sales_eu" here and matches.
    const std::string cell = FoldedBytes(DecodeCell(), GetEncoding());
    return m_foldedMatcher->Match(cell.data(), static_cast<uint32_t>(cell.size()));
}

// The base is constructed before the members, which is why GetEncoding() can be used in the
// initialisers. A null value gives an empty m_foldedValue, so m_value is kept to tell it from a
// value that is really empty.
DruneCaseInsensitiveOrdinaryFilter::DruneCaseInsensitiveOrdinaryFilter(DSI::IConnection* in_connection,
                                                                       const tavro_wstring& in_value,
                                                                       DSI::DSIOutputMetadataColumnTag in_tag,
                                                                       bool in_isWide)
    : OAMetadataFilter(in_connection, in_value, in_tag, in_isWide),
      m_value(in_value),
      m_foldedValue(in_value.IsNull() ? std::string() : FoldedBytes(in_value, GetEncoding()))
{
}

AutoPtr<DSI::DSIMetadataFilter> DruneCaseInsensitiveOrdinaryFilter::Clone() const
{
    return AutoPtr<DSI::DSIMetadataFilter>(
        new DruneCaseInsensitiveOrdinaryFilter(GetConnection(), m_value, GetTag(), IsWide()));
}

bool DruneCaseInsensitiveOrdinaryFilter::Filter() const
{
    // Compares whole values without wildcards: "a_b" accepts "A_B" but not "axb". An empty value
    // that is not null accepts just cells whose text is empty.
    return m_value.IsNull() || (FoldedBytes(DecodeCell(), GetEncoding()) == m_foldedValue);
}

DruneMetadataFilterFactory::DruneMetadataFilterFactory(DSI::IConnection* in_connection)
    : DSIDefaultMetadataFilterFactory(in_connection)
{
}

AutoPtr<DSI::DSIMetadataFilter>
DruneMetadataFilterFactory::CreateOrdinaryFilter(const tavro_wstring& in_value, const tavro_wstring& in_escape,
                                                 const tavro_wstring& in_quote, DSI::DSIMetadataTableID in_tableId,
                                                 DSI::DSIOutputMetadataColumnTag in_tag, bool in_isWide)
{
    if (!IsMixedCase())
    {
        return DSIDefaultMetadataFilterFactory::CreateOrdinaryFilter(in_value, in_escape, in_quote, in_tableId, in_tag,
                                                                     in_isWide);
    }
    return AutoPtr<DSI::DSIMetadataFilter>(
        new DruneCaseInsensitiveOrdinaryFilter(GetConnection(), in_value, in_tag, in_isWide));
}

AutoPtr<DSI::DSIMetadataFilter>
DruneMetadataFilterFactory::CreatePatternValueFilter(const tavro_wstring& in_value, const tavro_wstring& in_escape,
                                                     const tavro_wstring& in_quote, DSI::DSIMetadataTableID in_tableId,
                                                     DSI::DSIOutputMetadataColumnTag in_tag, bool in_isWide)
{
    if (!IsMixedCase())
    {
        return DSIDefaultMetadataFilterFactory::CreatePatternValueFilter(in_value, in_escape, in_quote, in_tableId,
                                                                         in_tag, in_isWide);
    }
    return AutoPtr<DSI::DSIMetadataFilter>(
        new DruneCaseInsensitivePatternFilter(GetConnection(), in_value, in_escape, in_tag, in_isWide));
}

// SQL_IC_MIXED is ODBC's value for identifiers that are not case-sensitive but are stored in mixed
// case. A connection without the property counts as not mixed and gets the default filters.
bool DruneMetadataFilterFactory::IsMixedCase() const
{
    const Support::AttributeData* identifierCase = GetConnection()->GetProperty(DSI::DSI_CONN_IDENTIFIER_CASE);
    return (nullptr != identifierCase) && (SQL_IC_MIXED == identifierCase->GetUInt16Value());
}

} // namespace Drune
} // namespace Tavro
