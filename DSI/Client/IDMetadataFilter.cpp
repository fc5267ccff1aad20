/*
 * Matches a catalog column against one identifier. The value is cleaned of quotes or trailing
 * blanks once, at construction, and Filter then compares each row's decoded cell with the result.
 */
#include "DSI/IDMetadataFilter.h"

#include "FilterText.h"
#include "DSI/DSIMetadataRestrictionGenerator.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace DSI {

using Support::AutoPtr;
using Support::tavro_wstring;

IDMetadataFilter::IDMetadataFilter(IConnection* in_connection, const tavro_wstring& in_value,
                                   const tavro_wstring& in_quote, DSIOutputMetadataColumnTag in_tag, bool in_isWide)
    : StringMetadataFilter(in_connection, in_tag, in_isWide), m_identifier(ProcessFilter(in_value, in_quote))
{
}

// Takes an identifier that is already processed, as Clone needs. Processing twice could change it:
// a quoted "ab " yields ab with its blank, which a second pass would trim.
IDMetadataFilter::IDMetadataFilter(IConnection* in_connection, const tavro_wstring& in_identifier,
                                   DSIOutputMetadataColumnTag in_tag, bool in_isWide)
    : StringMetadataFilter(in_connection, in_tag, in_isWide), m_identifier(in_identifier)
{
}

IDMetadataFilter::~IDMetadataFilter() = default;

// A quoted identifier is the text between the first two quotes, taken as it
// is; an unquoted one loses its trailing blanks.
tavro_wstring IDMetadataFilter::ProcessFilter(const tavro_wstring& in_value, const tavro_wstring& in_quote)
{
    // Null has to survive as null, because Filter reads it as no restriction.
    if (in_value.IsNull())
    {
        return in_value;
    }
    tavro_wstring identifier(in_value);
    if (FilterText::StripQuotes(identifier, in_quote))
    {
        return identifier;
    }
    // A value of ab plus two blanks has length 4 and is cut to 2. A value of blanks only becomes
    // empty, not null, so it still restricts the rows.
    int32_t end = in_value.GetLength();
    while ((0 < end) && (' ' == in_value.CharAt(end - 1)))
    {
        --end;
    }
    return in_value.Substr(0, end);
}

AutoPtr<DSIMetadataFilter> IDMetadataFilter::Clone() const
{
    return AutoPtr<DSIMetadataFilter>(new IDMetadataFilter(GetConnection(), m_identifier, GetTag(), IsWide()));
}

// A null identifier accepts every row without decoding the cell.
bool IDMetadataFilter::Filter() const
{
    return m_identifier.IsNull() || DecodeCell().IsEqual(m_identifier, false);
}

void IDMetadataFilter::LogFilter(Support::ILogger* in_log) const
{
    LogFilterString(in_log, "IDMetadataFilter", m_identifier);
}

void IDMetadataFilter::Accept(DSIMetadataRestrictionGenerator* in_generator) const
{
    TAVRO_ASSERT(in_generator);
    in_generator->Visit(this);
}

void IDMetadataFilter::GetStringFilterValue(tavro_wstring& out_value) const
{
    out_value = m_identifier;
}

} // namespace DSI
} // namespace Tavro
