#include "SQLEngine/ETree/Value/ETParameterData.h"

#include "SQLEngine/SESqlEngineException.h"
#include "Support/NumberCast.h"
#include "Support/Tavro.h"

#include <algorithm>
#include <cstring>

namespace Tavro {
namespace SQLEngine {

namespace {
const char* const SOURCE_PATH = "ETree/Value/ETParameterData";
}

ETParameterData::ETParameterData(const void* in_data, uint32_t in_length, bool in_isDefault,
                                 Support::SqlData* in_outputData)
    : m_isNull(nullptr == in_data), m_outputData(in_outputData), m_isDefault(in_isDefault)
{
    if (in_data)
    {
        StoreBytes(in_data, in_length);
    }
}

ETParameterData::~ETParameterData() = default;

void ETParameterData::SetInputData(const void* in_data, uint32_t in_length)
{
    const bool isNull = (nullptr == in_data);
    if (!m_isDefault && (isNull == m_isNull))
    {
        if (isNull)
        {
            return;
        }
        if ((in_length == m_inputData.size()) &&
            (0 == in_length || 0 == std::memcmp(in_data, m_inputData.data(), in_length)))
        {
            return;
        }
    }
    if (isNull)
    {
        m_inputData.clear();
    }
    else
    {
        StoreBytes(in_data, in_length);
    }
    m_isNull = isNull;
    m_isDefault = false;
    InvalidateListeners();
}

void ETParameterData::SetIsDefaultValue(bool in_isDefault)
{
    if (in_isDefault == m_isDefault)
    {
        return;
    }
    m_isDefault = in_isDefault;
    InvalidateListeners();
}

void ETParameterData::RegisterCacheInvalidationListener(ETCacheInvalidationListener* in_listener)
{
    if (!in_listener)
    {
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }
    if (std::find(m_listeners.begin(), m_listeners.end(), in_listener) == m_listeners.end())
    {
        m_listeners.push_back(in_listener);
    }
}

bool ETParameterData::RetrieveData(ETDataRequest& io_request)
{
    if (m_isDefault)
    {
        SETHROW_INVALID_OPR_IN("RetrieveData", SOURCE_PATH);
    }
    Support::SqlData* const data = io_request.GetSqlData();
    TAVRO_ASSERT(data);
    if (m_isNull)
    {
        data->SetNull(true);
        return false;
    }
    data->SetNull(false);
    const uint32_t length =
        Support::tavro_number_cast_throw<uint32_t>(m_inputData.size(), __func__, __FILE__, __LINE__);
    if (data->GetMetadata()->IsCharacterOrBinaryType())
    {
        // An empty vector may have no storage, and a request takes no bytes
        // for NULL: a value of length 0 is still a value.
        static const unsigned char s_noBytes = 0;
        return io_request.SatisfyWith(m_inputData.empty() ? &s_noBytes : m_inputData.data(), length);
    }
    // Every other holder is of fixed size, which setting a length cannot
    // change: bytes of another length would overrun it or leave a part of the
    // previous value behind.
    if (data->GetLength() != length)
    {
        SETHROW_INVALID_OPR_IN("RetrieveData", SOURCE_PATH);
    }
    std::memcpy(data->GetBuffer(), m_inputData.data(), length);
    return false;
}

void ETParameterData::StoreBytes(const void* in_data, uint32_t in_length)
{
    const unsigned char* const bytes = static_cast<const unsigned char*>(in_data);
    m_inputData.assign(bytes, bytes + in_length);
}

void ETParameterData::InvalidateListeners()
{
    for (ETCacheInvalidationListener* const listener : m_listeners)
    {
        TAVRO_ASSERT(listener);
        listener->SetInvalidated(true);
    }
}

} // namespace SQLEngine
} // namespace Tavro
