#include "driver/DataEngine/DruneEmptyProcedure.h"

namespace Tavro {
namespace Drune {

DruneEmptyProcedure::DruneEmptyProcedure(const Support::tavro_wstring& in_catalog,
                                         const Support::tavro_wstring& in_schema,
                                         const Support::tavro_wstring& in_procedure)
    : DSIExtProcedure(in_catalog, in_schema, in_procedure)
{
}

DruneEmptyProcedure::~DruneEmptyProcedure() = default;

void DruneEmptyProcedure::Execute(std::vector<SQLEngine::DSIExtParameterValue>*) {}

std::vector<DSI::IParameterMetadata*>* DruneEmptyProcedure::GetParameters()
{
    return nullptr;
}

DSI::IResults* DruneEmptyProcedure::DoGetResults()
{
    return nullptr;
}

} // namespace Drune
} // namespace Tavro
