#include "SQLEngine/AETree/Statement/AEStatements.h"

#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

void AEStatements::AddStatement(Support::AutoPtr<AEStatement> in_statement)
{
    if (in_statement.IsNull())
    {
        SETHROW_INVALID_ARG();
    }
    m_statements.TakeOwnership(in_statement.Detach());
}

AEStatement* AEStatements::GetStatement(size_t in_index) const
{
    if (in_index >= m_statements.size())
    {
        SETHROW_INVALID_ARG_IN("AETree/Statement/AEStatements");
    }
    return m_statements[in_index];
}

} // namespace SQLEngine
} // namespace Tavro
