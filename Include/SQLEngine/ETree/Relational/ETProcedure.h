#pragma once

#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "Support/AutoPtr.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace DSI {
class IResult;
} // namespace DSI

namespace Support {
class SqlTypeMetadata;
} // namespace Support

namespace SQLEngine {

class DSIExtProcedure;
class ETValueList;

// The relational node over the results of a driver procedure, owned by the
// procedure call that runs it. Opening it binds the argument expressions to
// the procedure's parameters and executes the procedure once; reads, moves
// and row counts then refer to the procedure's current result, its first
// after opening.
class ETProcedure : public ETRelationalExpr
{
public:
    // The procedure and the metadata (one type per parameter, in parameter
    // order, the return value first when the procedure has one) stay the
    // algebraic tree's and must outlive the node. A null procedure or
    // argument list raises the invalid-argument error.
    ETProcedure(DSIExtProcedure* in_procedure, const std::vector<Support::SqlTypeMetadata*>& in_expectedArgMetadata,
                Support::AutoPtr<ETValueList> in_arguments, bool in_hasReturnValue);
    ~ETProcedure() override;

    ET_DECLARE_NODE_OPERATIONS();
    // The argument expressions.
    size_t GetChildCount() const override;
    ETNode* GetChild(size_t in_index) override;

    // Closes the arguments and the procedure's results when it was executed;
    // a later Open executes it again.
    void Close() override;
    bool IsOpen() override;
    // The first result becomes current again; nothing is executed.
    void Reset() override;
    // Executes the procedure unless it is executed already: every result set
    // it delivers takes the context's cursor type and the first result
    // becomes current. An error of the driver leaves the node closed.
    void Open(const Context& in_context) override;

    // The result reads refer to; without one the logic error.
    DSI::IResult* GetCurrentResult();
    // Steps to the procedure's next result (takes its first when none is
    // current); whether there is one.
    bool MoveToNextResult();

    // Those of the current result; without one the logic error.
    uint16_t GetColumnCount() override;
    bool GetDataNeeded(uint16_t in_column) override;
    bool GetRowCount(uint64_t& out_rowCount) override;
    bool IsOffsetSupported() override;
    // Those of the current result; without one the invalid-operation error
    // naming the operation.
    bool RetrieveData(uint16_t in_column, ETDataRequest& io_request) override;
    bool MarkCell(uint16_t in_column) override;
    bool DoMove(const ETMoveRequest& in_request) override;
    // Rows of a procedure have no bookmarks.
    uint32_t GetBookmarkSize() override;
    void GetBookmark(unsigned char* out_bookmark) override;
    bool GotoBookmark(const unsigned char* in_bookmark) override;

    DSIExtProcedure* GetProcedure() const { return m_procedure; }

private:
    // Runs the driver's procedure with one value per parameter, the call's
    // return-value placeholder matched with the procedure's return value.
    void Execute();
    // Where the argument of parameter i stands: at i plus the offset.
    int64_t ArgumentOffset();
    // The placeholder of a procedure without a return value receives NULL.
    void ClearPlaceholderOutput();
    // The current result for the named operation, raising the
    // invalid-operation error naming it when there is none.
    DSI::IResult& CurrentResultFor(const char* in_operation) const;
    // Gives every result set of the procedure the cursor type.
    void SetCursorTypeOfResultSets(DSI::DSICursorType in_cursorType);
    // The procedure's result list, rewound, and its first result current.
    void TakeFirstResult();

    DSIExtProcedure* m_procedure;
    const std::vector<Support::SqlTypeMetadata*>& m_expectedArgMetadata;
    Support::AutoPtr<ETValueList> m_arguments;
    DSI::IResult* m_currentResult;
    bool m_isExecuted;
    bool m_hasReturnValue;
};

} // namespace SQLEngine
} // namespace Tavro
