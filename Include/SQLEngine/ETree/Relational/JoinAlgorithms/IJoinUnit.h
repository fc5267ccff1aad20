#pragma once

#include <cstdint>

namespace Tavro {
namespace SQLEngine {

class ETDataRequest;
class IRowView;

// One side of the pair of row sources a join algorithm hands its join node
// at a time. Its column numbers are those of the relation it stands for.
class IJoinUnit
{
public:
    virtual ~IJoinUnit() = default;

    // The column of the current row, as a relation delivers it.
    virtual bool RetrieveData(uint16_t in_column, ETDataRequest& io_request) = 0;
    virtual bool MarkCell(uint16_t) { return false; }
    // The pair is finished: the join closes both units after its last row.
    virtual void Close() = 0;
    virtual bool MoveToNextRow() = 0;
    // The current row has been matched.
    virtual void Match() = 0;
};

class IMasterJoinUnit : public IJoinUnit
{
public:
    // The current row as a row view; null where the algorithm needs none.
    virtual IRowView* GetRow() = 0;
};

class ISlaveJoinUnit : public IJoinUnit
{
public:
    // Positions before the candidate rows of the master row.
    virtual void Seek(IRowView* in_masterRow) = 0;
    // The next row that was never matched.
    virtual bool MoveOuter() = 0;
    // Prepares the pass over the rows that were never matched.
    virtual void SetOutputOuter() = 0;
    virtual bool HasOuterRows() = 0;
};

} // namespace SQLEngine
} // namespace Tavro
