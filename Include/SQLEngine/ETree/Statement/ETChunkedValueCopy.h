#pragma once

#include "SQLEngine/ETDataRequest.h"
#include "Support/TypedDataWrapper/SqlData.h"

#include <cstdint>

namespace Tavro {
namespace Support {
class SqlTypeMetadata;
} // namespace Support

namespace SQLEngine {

// The largest piece in which the statements that write rows read a value of
// the type: the driver's chunk size for long data when it is positive, so
// that a large value never needs a buffer of its full size; otherwise the
// whole value.
int64_t GetPieceSizeForWriting(const Support::SqlTypeMetadata& in_type);

// Raises "RightDataTruncation" for the row (-1 none, -2 unknown) and column
// numbers given.
[[noreturn]] void ThrowRightDataTruncation(int64_t in_rowNumber, int32_t in_columnNumber);

// Copies one value from a source into a column of the table being written,
// piece by piece: in_retrieve(request) fills the request with the piece at
// its offset and answers true while more remains; in_write(data, offset,
// isDefault) writes the piece at the same offset and answers true when it had
// to truncate, which raises "RightDataTruncation" with the numbers given. A
// source value standing for DEFAULT is written as the column's default
// (null data, offset 0) instead.
template <class Retrieve, class Write>
void CopyValueInPieces(ETDataRequest& io_request, Retrieve&& in_retrieve, Write&& in_write, int64_t in_errorRow,
                       int32_t in_errorColumn)
{
    Support::SqlData* const data = io_request.GetSqlData();
    data->SetNull(false);
    io_request.SetIsDefault(false);
    int64_t offset = 0;
    bool hasMore = true;
    while (hasMore)
    {
        io_request.SetOffset(offset);
        hasMore = in_retrieve(io_request);
        const bool isDefault = io_request.IsDefault();
        if (isDefault ? in_write(nullptr, 0, true) : in_write(data, offset, false))
        {
            ThrowRightDataTruncation(in_errorRow, in_errorColumn);
        }
        if (isDefault)
        {
            return;
        }
        offset += data->GetLength();
    }
}

} // namespace SQLEngine
} // namespace Tavro
