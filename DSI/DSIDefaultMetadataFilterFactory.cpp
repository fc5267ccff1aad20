#include "DSI/DSIDefaultMetadataFilterFactory.h"

#include "DSI/IDMetadataFilter.h"
#include "DSI/OAMetadataFilter.h"
#include "DSI/PVMetadataFilter.h"
#include "DSI/SmallIntMetadataFilter.h"
#include "DSI/VLMetadataFilter.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace DSI {

using Support::AutoPtr;
using Support::tavro_wstring;

DSIDefaultMetadataFilterFactory::DSIDefaultMetadataFilterFactory(IConnection* in_connection)
    : m_connection(in_connection)
{
    TAVRO_ASSERT(m_connection);
}

DSIDefaultMetadataFilterFactory::~DSIDefaultMetadataFilterFactory() = default;

AutoPtr<DSIMetadataFilter> DSIDefaultMetadataFilterFactory::CreateOrdinaryFilter(const tavro_wstring& in_value,
                                                                                 const tavro_wstring&,
                                                                                 const tavro_wstring&,
                                                                                 DSIMetadataTableID,
                                                                                 DSIOutputMetadataColumnTag in_tag,
                                                                                 bool in_isWide)
{
    return AutoPtr<DSIMetadataFilter>(new OAMetadataFilter(m_connection, in_value, in_tag, in_isWide));
}

AutoPtr<DSIMetadataFilter> DSIDefaultMetadataFilterFactory::CreatePatternValueFilter(
    const tavro_wstring& in_value, const tavro_wstring& in_escape, const tavro_wstring&, DSIMetadataTableID,
    DSIOutputMetadataColumnTag in_tag, bool in_isWide)
{
    return AutoPtr<DSIMetadataFilter>(new PVMetadataFilter(m_connection, in_value, in_escape, in_tag, in_isWide));
}

AutoPtr<DSIMetadataFilter> DSIDefaultMetadataFilterFactory::CreateIdentifierFilter(
    const tavro_wstring& in_value, const tavro_wstring&, const tavro_wstring& in_quote, DSIMetadataTableID,
    DSIOutputMetadataColumnTag in_tag, bool in_isWide)
{
    return AutoPtr<DSIMetadataFilter>(new IDMetadataFilter(m_connection, in_value, in_quote, in_tag, in_isWide));
}

AutoPtr<DSIMetadataFilter> DSIDefaultMetadataFilterFactory::CreateValueListFilter(
    const tavro_wstring& in_value, const tavro_wstring&, const tavro_wstring& in_quote, DSIMetadataTableID,
    DSIOutputMetadataColumnTag in_tag, bool in_isWide)
{
    return AutoPtr<DSIMetadataFilter>(new VLMetadataFilter(m_connection, in_value, in_quote, in_tag, in_isWide));
}

AutoPtr<DSIMetadataFilter> DSIDefaultMetadataFilterFactory::CreateSmallIntFilter(DSIMetadataTableID,
                                                                                 DSIOutputMetadataColumnTag in_tag,
                                                                                 int16_t in_value)
{
    return AutoPtr<DSIMetadataFilter>(new SmallIntMetadataFilter(m_connection, in_tag, in_value));
}

} // namespace DSI
} // namespace Tavro
