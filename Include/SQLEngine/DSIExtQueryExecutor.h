#pragma once

#include "DSI/IQueryExecutor.h"
#include "Support/AutoPtr.h"

namespace Tavro {
namespace SQLEngine {

class ETMaterializer;

// The SQL engine's executor of a statement it runs itself. The result
// factories ask it for a materializer per execution; owning the statement,
// preparing its result factory, parameters, pushed data, execution and
// cancellation come with the executor proper, which also gives
// CreateMaterializer its body.
class DSIExtQueryExecutor : public DSI::IQueryExecutor
{
public:
    ~DSIExtQueryExecutor() override;

    // A new materializer over the executor's context, owned by the caller.
    virtual Support::AutoPtr<ETMaterializer> CreateMaterializer() = 0;

protected:
    DSIExtQueryExecutor() = default;
};

} // namespace SQLEngine
} // namespace Tavro
