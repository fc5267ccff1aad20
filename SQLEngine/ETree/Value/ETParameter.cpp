#include "SQLEngine/ETree/Value/ETParameter.h"

#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

ETParameter::ETParameter(const Support::SharedPtr<ETParameterData>& in_data) : m_data(in_data)
{
    TAVRO_ASSERT(!m_data.IsNull());
}

ET_DEFINE_NODE_OPERATIONS(ETParameter, ET_NT_VX_PARAMETER, VisitParameter)

ETNode* ETParameter::GetChild(size_t)
{
    SETHROW_INVALID_ARG_IN("ETree/Value/ETParameter");
}

} // namespace SQLEngine
} // namespace Tavro
