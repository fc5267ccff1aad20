#pragma once

#include "SQLEngine/ETree/Relational/ETUnaryRelationalExpr.h"
#include "Support/AutoPtr.h"

#include <atomic>
#include <cstdint>

namespace Tavro {
namespace DSI {
class IColumns;
} // namespace DSI

namespace SQLEngine {

class DSIExtExecutorContext;
class ETTemporaryTable;

// A relation read once: the first Open copies every row of the operand into
// a temporary table, and every read and move after it is served from the
// copy. Reset rewinds the copy without asking the operand; Close empties it,
// so that the next Open reads the operand again. The operand's rows must not
// change while the copy is in use.
class ETRelationalCache : public ETUnaryRelationalExpr
{
public:
    // Null columns raise the invalid-argument error.
    ETRelationalCache(Support::AutoPtr<ETRelationalExpr> in_operand, Support::AutoPtr<DSI::IColumns> in_columns,
                      const DSIExtExecutorContext& in_context, bool in_shouldCompress);
    ~ETRelationalCache() override;

    ET_DECLARE_NODE_OPERATIONS();

    void Close() override;
    // Whether the operand has been copied since the last Close.
    bool IsOpen() override { return m_isFilled; }
    void Reset() override;
    void Open(const Context& in_context) override;
    DSI::IColumn* GetColumn(uint16_t in_column) override;
    DSI::IColumns* GetColumns() override;
    uint16_t GetColumnCount() override;
    // The rows copied so far: 0 before the first Open.
    bool GetRowCount(uint64_t& out_rowCount) override;
    bool IsOffsetSupported() override;
    bool RetrieveData(uint16_t in_column, ETDataRequest& io_request) override;
    bool MarkCell(uint16_t) override { return false; }
    bool DoMove(const ETMoveRequest& in_request) override;

    // The rows come from the copy, so do their bookmarks: the row's number
    // in the copy, 8 bytes in host order.
    uint32_t GetBookmarkSize() override { return sizeof(uint64_t); }
    void GetBookmark(unsigned char* out_bookmark) override;
    bool GotoBookmark(const unsigned char* in_bookmark) override;

private:
    // The copy for the named operation; the invalid-operation error naming
    // it before the operand is copied. Inline: every move and read asks.
    ETTemporaryTable& FilledCache(const char* in_operation) const
    {
        if (!m_isFilled)
        {
            ThrowNotFilled(in_operation);
        }
        return *m_cache;
    }
    [[noreturn]] static void ThrowNotFilled(const char* in_operation);

    Support::AutoPtr<ETTemporaryTable> m_cache;
    Support::AutoPtr<DSI::IColumns> m_columns;
    const DSIExtExecutorContext& m_context;
    // The statement's cancel flag, polled on every move.
    const std::atomic<bool>& m_isCanceled;
    bool m_isFilled;
    bool m_rewindPending;
};

} // namespace SQLEngine
} // namespace Tavro
