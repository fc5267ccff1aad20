#include "SQLEngine/ETDataRequest.h"

#include "SQLEngine/SESqlEngineException.h"
#include "Support/SingletonWrapperT.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"

namespace Tavro {
namespace SQLEngine {

ETDataRequest::ETDataRequest(Support::SqlData* in_sqlData, int64_t in_offset, int64_t in_maxSize)
    : m_sqlData(in_sqlData), m_offset(in_offset), m_maxSize(in_maxSize), m_isDefault(false)
{
    TAVRO_ASSERT(in_sqlData);
}

ETDataRequest::ETDataRequest(Support::SqlTypeMetadata* in_metadata)
    : m_sqlData(nullptr), m_offset(0), m_maxSize(RETRIEVE_ALL_DATA), m_isDefault(false)
{
    if (!in_metadata)
    {
        SETHROW_INVALID_ARG();
    }
    m_ownedData = Support::SingletonWrapperT<Support::SqlDataFactory>::GetInstance()->CreateNewSqlData(in_metadata);
    m_sqlData = m_ownedData.Get();
}

ETDataRequest::~ETDataRequest() = default;

} // namespace SQLEngine
} // namespace Tavro
