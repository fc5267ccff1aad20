// What a statement holds of its current query between calls: the results of
// a prepared or executed SQL text, or of a catalog function. The statement's
// states reach results, parameter counts and cancellation only through this
// interface; the kinds of manager supply the results.
#pragma once

#include <cstdint>

namespace Tavro {
namespace DSI {
class IColumns;
class IResult;
} // namespace DSI

namespace ODBC {

class QueryExecutor;
class Statement;

class QueryManager
{
public:
    /// Reads the rowset size the DSI statement holds now, so that a fetch
    /// tells the DSI statement only about a change.
    explicit QueryManager(Statement* in_statement);

    virtual ~QueryManager();

    QueryManager(const QueryManager&) = delete;
    QueryManager& operator=(const QueryManager&) = delete;

    /// The executor of a prepared SQL text; a kind without one raises.
    virtual QueryExecutor& GetQueryExecutor() = 0;

    /// The statement is done with the current results. Default: nothing.
    virtual void NotifyDoneWithResults();

    /// The current DSI result; null when there is none.
    virtual DSI::IResult* GetCurrentResult() = 0;

    /// Moves to the next result; false when there is none. Default: false.
    virtual bool MoveToNextResult();

    /// The number of parameters of the query. Default: 0.
    virtual uint16_t GetNumParams();

    /// The result columns known at prepare time; null when none are.
    virtual DSI::IColumns* GetPrepareMetadata() = 0;

    /// Cancels the running operation. in_fromCancel: the request comes from
    /// SQLCancel while a function of the statement may be running.
    void CancelOperation(bool in_fromCancel);

    Statement* GetStatement() const { return m_statement; }
    uint64_t GetRowsetSize() const { return m_rowsetSize; }

protected:
    virtual void DoCancelOperation(bool in_fromCancel) = 0;

private:
    Statement* m_statement;
    uint64_t m_rowsetSize;
};

} // namespace ODBC
} // namespace Tavro
