#include "DSI/DSITableTypeOnlyMetadataSource.h"

#include "ColumnListErrors.h"
#include "DSI/DSIException.h"
#include "DSI/DSITypeUtilities.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/NumberConverter.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace DSI {

using Support::tavro_wstring;

DSITableTypeOnlyMetadataSource::DSITableTypeOnlyMetadataSource(const DSIMetadataRestrictions& in_restrictions)
    : DSIMetadataSource(in_restrictions),
      m_isStarted(false),
      m_tableTypes{tavro_wstring(L"TABLE"), tavro_wstring(L"SYSTEM TABLE"), tavro_wstring(L"VIEW")},
      m_current(0)
{
}

DSITableTypeOnlyMetadataSource::~DSITableTypeOnlyMetadataSource() = default;

void DSITableTypeOnlyMetadataSource::CloseCursor()
{
    m_isStarted = false;
}

bool DSITableTypeOnlyMetadataSource::GetMetadata(DSIOutputMetadataColumnTag in_tag, Support::SqlData* io_data,
                                                 int64_t in_offset, int64_t in_maxSize)
{
    if (DSI_TABLE_TYPE_COLUMN_TAG != in_tag)
    {
        ThrowInvalidColumnNumber(static_cast<uint32_t>(in_tag));
    }
    TAVRO_ASSERT(m_isStarted && (m_current < m_tableTypes.size()));
    return DSITypeUtilities::OutputWVarCharStringData(m_tableTypes[m_current], io_data, in_offset, in_maxSize);
}

bool DSITableTypeOnlyMetadataSource::Move(DSIDirection in_direction, int64_t)
{
    if (DSI_DIR_NEXT != in_direction)
    {
        TAVROTHROW(DSIException(Support::DIAG_GENERAL_ERROR, tavro_wstring(L"ResultSetTraverseDirNotSupported"),
                                {Support::NumberConverter::ConvertInt32ToWString(in_direction)}));
    }
    if (!m_isStarted)
    {
        m_isStarted = true;
        m_current = 0;
    }
    else if (m_current < m_tableTypes.size())
    {
        ++m_current;
    }
    return m_current < m_tableTypes.size();
}

} // namespace DSI
} // namespace Tavro
