#pragma once

#include "SQLEngine/ETree/ETNode.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

class ETDataRequest;
class ETColumnRef;
class ETNativeValueExpr;
class ETParameter;

// A node that yields one SQL value each time its consumer asks. Shared by
// its parents through a plain (single-thread) reference count.
//
// The consumer owns the request and its holder and, before each retrieval,
// clears the holder's NULL flag and sets its length to 0; the producer writes
// the value from the request's offset, at most its maximum size, sets the
// NULL flag for NULL (and need not clear it otherwise), and answers whether
// more of the value remains.
class ETValueExpr : public Support::UnsafeSharedObjectT<ETExpr>
{
public:
    bool IsValueExpr() const override;

    virtual void Close() = 0;
    // Whether this node and all its operands are open.
    virtual bool IsOpen() = 0;
    // Nothing by default.
    virtual void Reset();
    virtual void Open() = 0;
    // False by default; a column reference marks its column's cell.
    virtual bool MarkCell();
    virtual bool RetrieveData(ETDataRequest& io_request) = 0;
    // Nothing by default; aggregates take in the current row.
    virtual void Update();

    // Checked downcasts: the base raises the invalid-operation error with
    // the operation's name; the named classes answer themselves. Callers test
    // the node type first.
    virtual ETParameter* GetAsParameter();
    virtual const ETParameter* GetAsParameter() const;
    virtual ETColumnRef* GetAsColumnRef();
    virtual const ETColumnRef* GetAsColumnRef() const;
    virtual ETNativeValueExpr* GetAsNativeValueExpr();
    virtual const ETNativeValueExpr* GetAsNativeValueExpr() const;

protected:
    ETValueExpr() = default;
};

} // namespace SQLEngine
} // namespace Tavro

// The operations of a leaf whose value needs no opening (a constant, a NULL,
// a DEFAULT, a parameter): no children, and always open.
#define ET_DECLARE_OPEN_LEAF_OPERATIONS() \
    size_t GetChildCount() const override \
    {                                     \
        return 0;                         \
    }                                     \
    void Close() override {}              \
    bool IsOpen() override                \
    {                                     \
        return true;                      \
    }                                     \
    void Open() override {}
