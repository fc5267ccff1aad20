// A server function that the SQL engine opens while it binds a statement:
// no parameters, no results, and executing it does nothing. The server
// runs the statement that calls it.
#pragma once

#include "SQLEngine/DSIExtProcedure.h"

namespace Tavro {
namespace Drune {

class DruneEmptyProcedure : public SQLEngine::DSIExtProcedure
{
public:
    DruneEmptyProcedure(const Support::tavro_wstring& in_catalog, const Support::tavro_wstring& in_schema,
                        const Support::tavro_wstring& in_procedure);
    ~DruneEmptyProcedure() override;

    void Execute(std::vector<SQLEngine::DSIExtParameterValue>* in_arguments) override;
    // Null: no parameter list.
    std::vector<DSI::IParameterMetadata*>* GetParameters() override;

protected:
    // Null: no results of its own.
    DSI::IResults* DoGetResults() override;
};

} // namespace Drune
} // namespace Tavro
