/*
 * Holds the state of one C data buffer together with its type metadata, and can be retyped for
 * reuse.
 */
#include "Support/TypedDataWrapper/SqlCData.h"

#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"

namespace Tavro {
namespace Support {

SqlCData::SqlCData(SqlCTypeMetadataFactory& in_factory, int16_t in_cType)
    : m_metadata(in_factory.CreateNewSqlCTypeMetadata(in_cType)),
      m_data(nullptr),
      m_dataLength(0),
      m_offset(0),
      m_convertedLength(0),
      m_isNull(false),
      m_isBufferPresent(true),
      m_factory(in_factory)
{
}

SqlCData::~SqlCData() = default;

void SqlCData::SetSqlCType(int16_t in_cType)
{
    m_data = nullptr;
    m_offset = 0;
    m_convertedLength = 0;
    m_isNull = false;
    m_isBufferPresent = true;
    // The same code keeps its metadata object and saves an allocation, but the defaults are
    // restored because the previous use may have changed them.
    if (in_cType == m_metadata->GetSqlCType())
    {
        m_factory.ResetTypeDefaults(m_metadata.Get());
    }
    else
    {
        m_metadata = m_factory.CreateNewSqlCTypeMetadata(in_cType);
    }
}

} // namespace Support
} // namespace Tavro
