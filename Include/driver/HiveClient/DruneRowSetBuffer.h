#pragma once

#include <thrift-generated/TCLIService_types.h>

#include <cstdint>
#include <vector>

namespace Tavro {
namespace Drune {

// One fetched page of a result. So far only what the column preparers use:
// the fetch reply, whose row set holds the page's columns, and the length of
// each column's null bitmap in the page.
class DruneRowSetBuffer
{
public:
    virtual ~DruneRowSetBuffer();

    // The reply of the last fetch, kept whole.
    apache::hive::service::cli::thrift::TFetchResultsResp m_fetchResultsResp;

    // Per column, the byte length of its null bitmap in the current page;
    // written by the column preparers.
    std::vector<uint64_t> m_nullsLengths;
};

} // namespace Drune
} // namespace Tavro
