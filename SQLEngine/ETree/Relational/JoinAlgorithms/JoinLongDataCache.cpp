#include "SQLEngine/ETree/Relational/JoinAlgorithms/JoinLongDataCache.h"

#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/Relational/JoinAlgorithms/JoinLongDataCache.cpp";

} // namespace

JoinLongDataCache::JoinLongDataCache() : m_sourceRelationalExpr(nullptr) {}

JoinLongDataCache::~JoinLongDataCache() = default;

bool JoinLongDataCache::RetrieveData(Support::SqlData* in_marker, ETDataRequest& io_request)
{
    return LongDataCache::RetrieveData(in_marker, io_request.GetSqlData(), io_request.GetOffset(),
                                       io_request.GetMaxSize());
}

Support::SqlData* JoinLongDataCache::WriteData(uint16_t in_column, Support::SqlData* io_value)
{
    return LongDataCache::WriteData(in_column, io_value);
}

bool JoinLongDataCache::RetrieveSourceDataToCache(uint16_t in_column, Support::SqlData* io_data, int64_t in_offset,
                                                  int64_t in_maxSize)
{
    if (nullptr == m_sourceRelationalExpr)
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    TAVRO_ASSERT(io_data);
    ETDataRequest request(io_data, in_offset, in_maxSize);
    return m_sourceRelationalExpr->RetrieveData(in_column, request);
}

} // namespace SQLEngine
} // namespace Tavro
