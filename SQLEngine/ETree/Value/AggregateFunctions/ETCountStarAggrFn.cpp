#include "SQLEngine/ETree/Value/AggregateFunctions/ETCountStarAggrFn.h"

#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Tavro {
namespace SQLEngine {

ET_DEFINE_NODE_OPERATIONS(ETCountStarAggrFn, ET_NT_VX_COUNTSTAR, VisitCountStarAggrFn)

ETCountStarAggrFn::ETCountStarAggrFn() : m_count(0) {}

ETCountStarAggrFn::~ETCountStarAggrFn() = default;

ETNode* ETCountStarAggrFn::GetChild(size_t)
{
    SETHROW_INVALID_OPR("GetChild");
}

void ETCountStarAggrFn::Reset()
{
    m_count = 0;
}

void ETCountStarAggrFn::Update()
{
    ++m_count;
}

bool ETCountStarAggrFn::RetrieveData(ETDataRequest& io_request)
{
    Support::SqlData* data = io_request.GetSqlData();
    int64_t* result = static_cast<int64_t*>(data->GetBuffer());
    TAVRO_ASSERT(result);
    data->SetNull(false);
    *result = static_cast<int64_t>(m_count);
    return false;
}

} // namespace SQLEngine
} // namespace Tavro
