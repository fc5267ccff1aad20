/*
 * Accepts rows whose cell holds exactly the bytes of a given value. The value is encoded once, at
 * construction, so each row costs a length check and a byte comparison, with no decoding of the
 * cell.
 */
#include "DSI/OAMetadataFilter.h"

#include "DSI/DSIMetadataRestrictionGenerator.h"
#include "Support/Tavro.h"

#include <cstring>

namespace Tavro {
namespace DSI {

using Support::tavro_wstring;

// GetEncoding can be called here because the base class is constructed before the members.
OAMetadataFilter::OAMetadataFilter(IConnection* in_connection, const tavro_wstring& in_value,
                                   DSIOutputMetadataColumnTag in_tag, bool in_isWide)
    : StringMetadataFilter(in_connection, in_tag, in_isWide),
      m_value(in_value),
      m_encodedValue(in_value.GetAsEncodedBytes(GetEncoding()))
{
}

OAMetadataFilter::~OAMetadataFilter() = default;

Support::AutoPtr<DSIMetadataFilter> OAMetadataFilter::Clone() const
{
    return Support::AutoPtr<DSIMetadataFilter>(new OAMetadataFilter(GetConnection(), m_value, GetTag(), IsWide()));
}

bool OAMetadataFilter::Filter() const
{
    // A null value restricts nothing.
    if (m_value.IsNull())
    {
        return true;
    }
    const uint32_t length = GetCellLength();
    // Lengths are compared first, so memcmp stays within both buffers. An empty value matches an
    // empty cell without touching the cell's bytes.
    return (length == m_encodedValue.size()) &&
           ((0 == length) || (0 == std::memcmp(GetCellBytes(), m_encodedValue.data(), length)));
}

void OAMetadataFilter::LogFilter(Support::ILogger* in_log) const
{
    LogFilterString(in_log, "OAMetadataFilter", m_value);
}

void OAMetadataFilter::Accept(DSIMetadataRestrictionGenerator* in_generator) const
{
    TAVRO_ASSERT(in_generator);
    in_generator->Visit(this);
}

void OAMetadataFilter::GetStringFilterValue(tavro_wstring& out_value) const
{
    out_value = m_value;
}

} // namespace DSI
} // namespace Tavro
