#pragma once

#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"
#include "Support/tavro_wstring.h"

#include <vector>

namespace Tavro {
namespace DSI {
class IParameterMetadata;
class IResults;
} // namespace DSI

namespace SQLEngine {

class DSIExtParameterValue;

// A procedure of the driver that the engine can call; the engine shares it by
// a non-atomic count. It keeps its three-part name and produces its results,
// a row count of unknown size when the driver has none.
class DSIExtProcedure : public Support::UnsafeSharedObject
{
public:
    // An empty procedure name raises the engine's logic error; empty catalog
    // and schema names are accepted.
    DSIExtProcedure(const Support::tavro_wstring& in_catalog, const Support::tavro_wstring& in_schema,
                    const Support::tavro_wstring& in_procedure);
    ~DSIExtProcedure() override;

    DSIExtProcedure(const DSIExtProcedure&) = delete;
    DSIExtProcedure& operator=(const DSIExtProcedure&) = delete;

    // Closes the cursor of every result, then goes back to the first.
    virtual void Close();
    // Runs the procedure with one value per argument, in argument order.
    virtual void Execute(std::vector<DSIExtParameterValue>* in_arguments) = 0;
    virtual void GetCatalogName(Support::tavro_wstring& out_name);
    // The parameter descriptions in parameter order, or null for none.
    virtual std::vector<DSI::IParameterMetadata*>* GetParameters() = 0;
    virtual void GetProcedureName(Support::tavro_wstring& out_name);
    // The driver's results, or the procedure's own unknown row count; not
    // owned by the caller.
    virtual DSI::IResults* GetResults();
    virtual void GetSchemaName(Support::tavro_wstring& out_name);
    // Whether the first parameter is the return value.
    virtual bool HasReturnValue();

protected:
    // The driver's own results (it keeps them), or null.
    virtual DSI::IResults* DoGetResults() = 0;

private:
    Support::tavro_wstring m_catalog;
    Support::tavro_wstring m_schema;
    Support::tavro_wstring m_procedure;
    Support::AutoPtr<DSI::IResults> m_results;
};

} // namespace SQLEngine
} // namespace Tavro
