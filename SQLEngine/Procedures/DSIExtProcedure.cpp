/*
 * Holds the names of a driver's procedure and manages its results. GetResults prefers what
 * DoGetResults supplies and otherwise builds a single result with an unknown row count, so a
 * procedure without results still has one to report. Close relies on this, as it works on a
 * current result before asking for the next.
 */
#include "SQLEngine/DSIExtProcedure.h"

#include "DSI/DSIResults.h"
#include "DSI/DSIRowCountResult.h"
#include "DSI/IParameterMetadata.h"
#include "DSI/DSIResultTypes.h"
#include "DSI/IResult.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Exceptions/InternalErrors.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/LocalizableStringVecBuilder.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

using Support::tavro_wstring;

DSIExtProcedure::DSIExtProcedure(const tavro_wstring& in_catalog, const tavro_wstring& in_schema,
                                 const tavro_wstring& in_procedure)
    : m_catalog(in_catalog), m_schema(in_schema), m_procedure(in_procedure)
{
    // Catalog and schema may be empty; the procedure name may not.
    if (m_procedure.IsEmpty())
    {
        TAVROTHROW(SELogicErrorException(SE_EK_LOGIC_ERROR,
                                         Support::LocalizableStringVecBuilder(2)
                                             .AddParameter(Support::Impl::SourceFileName(__FILE__))
                                             .AddParameter(std::to_string(__LINE__))
                                             .GetParameters()));
    }
}

DSIExtProcedure::~DSIExtProcedure() = default;

void DSIExtProcedure::Close()
{
    // The walk starts from a reset because the loop handles the current result before it calls
    // Next; results the caller had already passed would otherwise keep their cursors open.
    DSI::IResults* results = GetResults();
    TAVRO_ASSERT(results);
    results->Reset();
    TAVRO_ASSERT(results->GetCurrentResult());
    do
    {
        // A row count has no cursor to close (and refuses to): the
        // procedure's own fallback result is one.
        DSI::IResult* result = results->GetCurrentResult();
        if (DSI::RESULT_SET == result->GetResultType())
        {
            result->CloseCursor();
        }
    } while (results->Next());
    results->Reset();
}

void DSIExtProcedure::GetCatalogName(tavro_wstring& out_name)
{
    out_name = m_catalog;
}

void DSIExtProcedure::GetProcedureName(tavro_wstring& out_name)
{
    out_name = m_procedure;
}

void DSIExtProcedure::GetSchemaName(tavro_wstring& out_name)
{
    out_name = m_schema;
}

DSI::IResults* DSIExtProcedure::GetResults()
{
    if (!m_results.IsNull())
    {
        return m_results.Get();
    }
    // The driver's results are not stored, so DoGetResults is asked on every call until the
    // fallback exists; after that the fallback is returned.
    if (DSI::IResults* driverResults = DoGetResults())
    {
        return driverResults;
    }
    Support::AutoPtr<DSI::DSIResults> fallback(new DSI::DSIResults());
    fallback->AddResult(new DSI::DSISimpleRowCountResult(DSI::IResult::ROW_COUNT_UNKNOWN));
    // The member is set last, so a throw while the fallback is filled leaves it null and the next
    // call starts again.
    m_results = Support::AutoPtr<DSI::IResults>(fallback.Detach());
    return m_results.Get();
}

bool DSIExtProcedure::HasReturnValue()
{
    const std::vector<DSI::IParameterMetadata*>* parameters = GetParameters();
    // Only the first parameter is looked at. The order of the tests matters: front() must not run
    // on a null or empty list.
    return parameters && !parameters->empty() && (DSI::DSI_PARAM_RETURN_VALUE == parameters->front()->GetParameterType());
}

} // namespace SQLEngine
} // namespace Tavro
