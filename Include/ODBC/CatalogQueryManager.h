// The query manager of a catalog function: the one result the data engine
// made for it. It has no executor and no parameters, and a cancel does not
// touch it.
#pragma once

#include "ODBC/QueryManager.h"
#include "Support/AutoPtr.h"

namespace Tavro {
namespace ODBC {

class CatalogQueryManager : public QueryManager
{
public:
    /// Takes the result over.
    CatalogQueryManager(Support::AutoPtr<DSI::IResult> in_result, Statement* in_statement);

    ~CatalogQueryManager() override;

    /// Raises "NoQueryExecutor".
    QueryExecutor& GetQueryExecutor() override;

    DSI::IResult* GetCurrentResult() override { return m_result.Get(); }

    /// A catalog function has nothing prepared: never asked.
    DSI::IColumns* GetPrepareMetadata() override;

protected:
    void DoCancelOperation(bool) override {}

private:
    Support::AutoPtr<DSI::IResult> m_result;
};

} // namespace ODBC
} // namespace Tavro
