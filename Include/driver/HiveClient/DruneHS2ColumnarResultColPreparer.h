#pragma once

#include "driver/HiveClient/DruneCType.h"
#include "driver/HiveClient/DruneDataRetriever.h"
#include "driver/HiveClient/DruneRowSetBuffer.h"

#include <cstdint>

namespace Tavro {
namespace Drune {

// The column of a page does not hold what its retriever reads: the member of
// its source C type is absent, or it has fewer values than the sub-page has
// rows. HY000 naming the column (1-based).
[[noreturn]] void ThrowColumnMemberNotSet(uint16_t in_column, const char* in_member);
[[noreturn]] void ThrowColumnTooShort(uint16_t in_column, uint64_t in_values, int64_t in_rows);

// The preparer policy of a column of a columnar row set, by the C type in
// which the server sends the column (which selects the TColumn member that
// holds it) and the C type in which it is read. It records the length of the
// member's null bitmap and, for text or bytes converted from another source,
// sizes the scratch list of stringVal or binaryVal to one element. Before
// that it checks that the member is there and holds a value for every row of
// the sub-page, so that no retriever reads past its list.
template <DruneCType Source, DruneCType Destination>
struct DruneHS2ColumnarResultColPreparer
{
    static void Prepare(DruneRowSetBuffer& io_buffer, uint16_t in_column)
    {
        std::vector<apache::hive::service::cli::thrift::TColumn>& columns = io_buffer.m_fetchResultsResp.results.columns;
        if (in_column >= columns.size() || !DruneTColumnMember<Source>::IsSet(columns[in_column]))
        {
            ThrowColumnMemberNotSet(in_column, DruneTColumnMember<Source>::NAME);
        }
        apache::hive::service::cli::thrift::TColumn& column = columns[in_column];
        const auto& member = DruneTColumnMember<Source>::Get(column);
        // A view counts the column's text alone: other members (a malformed
        // page may set more than one) count their own lists.
        const int64_t values = IsDruneTextCType(Source) ? io_buffer.ValueCount(in_column, member.values.size())
                                                        : static_cast<int64_t>(member.values.size());
        if (values < io_buffer.m_subPageEndRowIdx)
        {
            ThrowColumnTooShort(in_column, static_cast<uint64_t>(values), io_buffer.m_subPageEndRowIdx);
        }
        io_buffer.m_nullsLengths[in_column] = member.nulls.size();
        if constexpr (IsDruneTextCType(Destination) && !IsDruneTextCType(Source))
        {
            std::vector<std::string>& scratch = DruneTColumnMember<Destination>::Get(column).values;
            if (scratch.empty())
            {
                scratch.emplace_back();
            }
            else if (scratch.size() > 1)
            {
                scratch.resize(1);
            }
        }
    }
};

} // namespace Drune
} // namespace Tavro
