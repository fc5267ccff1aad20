#include "SQLEngine/ETree/Relational/ETRelationalRetriever.h"

#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "DSI/TemporaryTable/TemporaryTable.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

void ETRelationalRetriever::InitDataRequests(DSI::IColumns* in_columns, std::vector<ETDataRequest>& io_dataRequests)
{
    TAVRO_ASSERT(in_columns);
    TAVRO_ASSERT(io_dataRequests.empty());
    const uint16_t count = in_columns->GetColumnCount();
    io_dataRequests.reserve(count);
    for (uint16_t column = 0; column < count; ++column)
    {
        Support::SqlTypeMetadata* metadata = in_columns->GetColumn(column)->GetMetadata();
        io_dataRequests.emplace_back(metadata, false);
        io_dataRequests.back().SetMaxSize(metadata->IsLOBType() ? DSI::TemporaryTable::GetMaxCachedLOBSize()
                                                                : ETDataRequest::RETRIEVE_ALL_DATA);
    }
    TAVRO_ASSERT(io_dataRequests.size() == in_columns->GetColumnCount());
}

} // namespace SQLEngine
} // namespace Tavro
