/*
 * Filters metadata rows by a comma-separated list of values such as table types. The constructor
 * splits the list and strips quotes and blanks; Filter then decodes the current cell and passes
 * the row if the cell equals one entry. An empty entry list has two meanings, told apart by
 * m_matchesNothing: a null list or "%" passes each row, while a blank list passes none.
 */
#include "DSI/VLMetadataFilter.h"

#include "FilterText.h"
#include "MetadataFilterLogging.h"
#include "DSI/DSIException.h"
#include "DSI/DSIMetadataRestrictionGenerator.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace DSI {

using Support::tavro_wstring;

namespace {

const tavro_wstring& AllTypes()
{
    static const tavro_wstring ALL(L"%");
    return ALL;
}

// Splits the list at its commas after trimming it; a null list or "%" means
// every type and leaves the list empty. One trailing comma is allowed.
// Returns whether every type passes.
bool TrimBlanksAndParseCommaSeparatedStringForTableType(tavro_wstring in_value, std::vector<tavro_wstring>& out_list)
{
    static const tavro_wstring COMMA(L",");
    if (in_value.IsNull() || (in_value == AllTypes()))
    {
        return true;
    }
    in_value.Trim();
    if (in_value.IsEmpty())
    {
        // A blank list names no type. False together with an empty out_list is what makes
        // ParseFilter set m_matchesNothing.
        return false;
    }
    if (',' == in_value.CharAt(in_value.GetLength() - 1))
    {
        // Without this, the last comma in "TABLE,VIEW," could yield an extra entry after VIEW.
        in_value = in_value.Substr(0, in_value.GetLength() - 1);
    }
    int32_t position = 0;
    while (-1 != position)
    {
        // Tokenize moves the position on and sets it to -1 at the end of the text, so "TABLE,VIEW"
        // takes two rounds and gives two entries.
        out_list.push_back(in_value.Tokenize(position, COMMA));
    }
    return false;
}

} // namespace

VLMetadataFilter::VLMetadataFilter(IConnection* in_connection, const tavro_wstring& in_value,
                                   const tavro_wstring& in_quote, DSIOutputMetadataColumnTag in_tag, bool in_isWide)
    : StringMetadataFilter(in_connection, in_tag, in_isWide), m_value(in_value), m_matchesNothing(false)
{
    ParseFilter(in_value, in_quote);
}

// Copies the parsed entries, so a clone needs neither a second parse nor the identifier quote,
// which is not stored.
VLMetadataFilter::VLMetadataFilter(IConnection* in_connection, const VLMetadataFilter& in_source)
    : StringMetadataFilter(in_connection, in_source.GetTag(), in_source.IsWide()),
      m_value(in_source.m_value),
      m_values(in_source.m_values),
      m_matchesNothing(in_source.m_matchesNothing)
{
}

VLMetadataFilter::~VLMetadataFilter() = default;

// Each entry may be quoted with the identifier quote or, failing that, with
// single quotes ('TABLE', 'VIEW'); blanks around entries do not count.
void VLMetadataFilter::ParseFilter(const tavro_wstring& in_value, const tavro_wstring& in_quote)
{
    static const tavro_wstring SINGLE_QUOTE(L"'");
    std::vector<tavro_wstring> values;
    const bool allTypes = TrimBlanksAndParseCommaSeparatedStringForTableType(in_value, values);
    if (values.empty() && !allTypes)
    {
        m_matchesNothing = true;
        return;
    }
    for (tavro_wstring& value : values)
    {
        if (value.IsNull())
        {
            TAVROTHROW(DSIException(Support::DIAG_GENERAL_ERROR, tavro_wstring(L"InvalidFilterVal")));
        }
        // The single quotes are tried only if the identifier quote did not apply, so one entry
        // loses one kind of quote.
        if (!FilterText::StripQuotes(value, in_quote))
        {
            FilterText::StripQuotes(value, SINGLE_QUOTE);
        }
        // Runs after the quotes are gone, so blanks just inside them are dropped too: ' VIEW '
        // becomes VIEW.
        value.Trim();
    }
    m_values.swap(values);
    m_matchesNothing = false;
}

Support::AutoPtr<DSIMetadataFilter> VLMetadataFilter::Clone() const
{
    return Support::AutoPtr<DSIMetadataFilter>(new VLMetadataFilter(GetConnection(), *this));
}

bool VLMetadataFilter::Filter() const
{
    // Tested before the empty list, because m_values is empty in this state too and would
    // otherwise let the row pass.
    if (m_matchesNothing)
    {
        return false;
    }
    if (m_values.empty())
    {
        return true;
    }
    const tavro_wstring cell = DecodeCell();
    for (const tavro_wstring& value : m_values)
    {
        if (cell.IsEqual(value, false))
        {
            return true;
        }
    }
    return false;
}

void VLMetadataFilter::LogFilter(Support::ILogger* in_log) const
{
    MetadataFilterLogging::LogFilterText(in_log, "VLMetadataFilter", [this]() {
        const tavro_wstring joined = tavro_wstring::Join(m_values.begin(), m_values.end(), tavro_wstring(L", "));
        return "Filter strings are (in UTF-8): " + joined.GetAsUTF8();
    });
}

void VLMetadataFilter::Accept(DSIMetadataRestrictionGenerator* in_generator) const
{
    TAVRO_ASSERT(in_generator);
    in_generator->Visit(this);
}

void VLMetadataFilter::GetStringFilterValue(tavro_wstring& out_value) const
{
    // Gives the list as it was passed in, with its quotes and commas, not the parsed entries.
    out_value = m_value;
}

} // namespace DSI
} // namespace Tavro
