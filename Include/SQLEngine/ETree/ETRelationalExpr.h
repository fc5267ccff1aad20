#pragma once

#include "DSI/DSIResultTypes.h"
#include "DSI/IBookmarkable.h"
#include "SQLEngine/ETree/ETMoveRequest.h"
#include "SQLEngine/ETree/ETNode.h"
#include "SQLEngine/SESqlEngineException.h"

#include <cstdint>
#include <set>
#include <vector>

namespace Tavro {
namespace DSI {
class IBulkProcessor;
class IColumn;
class IColumns;
} // namespace DSI

namespace SQLEngine {

class ETCacheInvalidationListener;
class ETDataRequest;
class ETJoin;
class ETTable;
class ETUpdatableRelationalExpr;

// The node types of the execution tree's joins (conditioned, cross, full,
// left and right outer joins among them): a column reference resolved to a
// join operand reads its materialized column from such a node.
bool IsETJoinNodeType(ETNodeType in_nodeType);

// The base of the nodes that yield rows. The tree is pulled from the top: a
// caller opens a node with a context, moves it (through Move, which tells the
// node's listeners) until it stands on no row, and reads the columns of each
// current row into data requests.
class ETRelationalExpr : public ETExpr, public DSI::IBookmarkable
{
public:
    // What a caller asks of the rows below it when it opens a node.
    struct Context
    {
        Context() : m_cursorType(DSI::DSI_FORWARD_ONLY), m_rowLimit(0), m_hasRowLimit(false) {}
        Context(DSI::DSICursorType in_cursorType, uint64_t in_rowLimit, bool in_hasRowLimit)
            : m_cursorType(in_cursorType), m_rowLimit(in_rowLimit), m_hasRowLimit(in_hasRowLimit)
        {
        }

        // Without a row limit the invalid-operation error ("GetRowLimit").
        uint64_t GetRowLimit() const
        {
            if (!m_hasRowLimit)
            {
                SETHROW_INVALID_OPR("GetRowLimit");
            }
            return m_rowLimit;
        }

        DSI::DSICursorType m_cursorType;
        // The most rows the caller will ever fetch.
        uint64_t m_rowLimit;
        bool m_hasRowLimit;
    };

    // Closes an open node when it goes out of scope.
    class Closer
    {
    public:
        // The node must be open (an internal assertion).
        explicit Closer(ETRelationalExpr& in_relationalExpr);
        ~Closer();

        Closer(const Closer&) = delete;
        Closer& operator=(const Closer&) = delete;

    private:
        ETRelationalExpr& m_relationalExpr;
    };

    ~ETRelationalExpr() override;

    bool IsRelationalExpr() const override;

    virtual void Close() = 0;
    virtual bool IsOpen() = 0;
    // Rewinds an open node: the next move yields the first row again.
    virtual void Reset() = 0;
    // Passed on to every relational child.
    virtual void DisableCacheSelectivelyInSubtree();
    // The reader jumps among the subtree's rows by bookmark rather than
    // passing over them in order. Passed on to every relational child.
    virtual void ExpectBookmarkJumpsInSubtree();
    virtual void Open(const Context& in_context) = 0;
    virtual bool IsJoinExpr() const;
    virtual bool IsUpdatableRelationalExpr() const;
    // The node as its class; the base raises the invalid-operation error.
    virtual ETTable* GetAsTable();
    virtual ETUpdatableRelationalExpr* GetAsUpdatableRelationalExpr();
    virtual ETJoin* GetAsJoin();
    // The base raises the invalid-operation error for both.
    virtual DSI::IColumn* GetColumn(uint16_t in_column);
    virtual DSI::IColumns* GetColumns();
    virtual uint16_t GetColumnCount() = 0;
    // True unless the node knows nobody reads the column.
    virtual bool GetDataNeeded(uint16_t in_column);
    // False when the count is not known without reading every row.
    virtual bool GetRowCount(uint64_t& out_rowCount) = 0;
    virtual bool IsOffsetSupported() = 0;
    // Fills the request with the column of the current row; true while more
    // of a long value remains.
    virtual bool RetrieveData(uint16_t in_column, ETDataRequest& io_request) = 0;
    virtual bool MarkCell(uint16_t in_column) = 0;
    // Marks this node and every relation below it (through value nodes too)
    // as closed and opened again within one execution; once is enough.
    virtual void SetCanReopenAfterClose();
    // True when the node stands on a row after the move.
    virtual bool DoMove(const ETMoveRequest& in_request) = 0;

    // DoMove, then the listeners are told, whatever the move gave. Callers
    // move nodes only this way.
    bool Move(const ETMoveRequest& in_request);

    // Whether BulkFetch can hand over the cells of these columns (0-based)
    // of the open node. The base: no.
    virtual bool IsBulkFetchSupported(std::set<uint32_t>& io_columns);
    // Moves forward over up to in_rowCount rows and hands their cells to
    // the processors column by column, instead of a move per row and a read
    // per cell; the node then stands on the last row delivered. The rows
    // delivered, 0 once past the end. Only where IsBulkFetchSupported
    // answered true: the base raises the invalid-operation error.
    virtual uint64_t DoBulkFetch(uint64_t in_rowCount, const std::vector<DSI::IBulkProcessor*>& in_processors);
    // DoBulkFetch, then the listeners are told, as Move tells them.
    uint64_t BulkFetch(uint64_t in_rowCount, const std::vector<DSI::IBulkProcessor*>& in_processors);

    bool CanReopenAfterClose() const { return m_canReopenAfterClose; }

    // Not owned; a null listener raises the invalid-argument error, one
    // already registered is not added again.
    void RegisterCacheInvalidationListener(ETCacheInvalidationListener* in_listener);
    bool HasCacheInvalidationListeners() const { return !m_cacheInvalidationListeners.empty(); }
    // Sets the flag of every registered listener.
    void NotifyCacheInvalidationListeners();

protected:
    ETRelationalExpr();

private:
    bool m_canReopenAfterClose;
    std::vector<ETCacheInvalidationListener*> m_cacheInvalidationListeners;
};

} // namespace SQLEngine
} // namespace Tavro
