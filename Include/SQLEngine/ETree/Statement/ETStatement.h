#pragma once

#include "SQLEngine/ETree/ETNode.h"
#include "Support/SharedObject.h"

#include <cstddef>

namespace Tavro {
namespace SQLEngine {

class ETModifiedRowsStatement;
class ETProcedureCall;
class ETQuery;
class ETRowCountStatement;

// The root of every execution tree, shared by the result factory and the
// results that read it. Asking a statement for a kind it is not raises the
// invalid-operation error naming the cast, never answers null.
class ETStatement : public Support::UnsafeSharedObjectT<ETNode>
{
public:
    ~ETStatement() override;

    size_t GetChildCount() const override { return 1; }

    virtual ETModifiedRowsStatement* GetAsModifiedRowsStatement();
    virtual ETProcedureCall* GetAsProcedureCall();
    virtual ETQuery* GetAsQuery();
    virtual ETRowCountStatement* GetAsRowCountStatement();

protected:
    ETStatement() = default;
};

} // namespace SQLEngine
} // namespace Tavro
