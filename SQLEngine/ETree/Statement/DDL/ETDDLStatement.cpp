#include "SQLEngine/ETree/Statement/DDL/ETDDLStatement.h"

#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "SQLEngine/SESqlEngineException.h"
#include "SQLEngine/TableSpecification.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/Statement/DDL/ETDDLStatement";

} // namespace

ETDDLStatement::ETDDLStatement(DSIExtDataEngineContext* in_context) : m_context(in_context)
{
    TAVRO_ASSERT(m_context);
}

ETDDLStatement::~ETDDLStatement() = default;

ETNode* ETDDLStatement::GetChild(size_t)
{
    SETHROW_INVALID_ARG_IN(SOURCE);
}

bool ETDDLStatement::GetRowCount(uint64_t&)
{
    return false;
}

void ETDDLStatement::DoBeginExecution(uint64_t) {}

void ETDDLStatement::DoEndExecution() {}

DSIExtSqlDataEngine& ETDDLStatement::GetDataEngine() const
{
    DSIExtSqlDataEngine* const engine = m_context->GetDataEngine();
    TAVRO_ASSERT(engine);
    return *engine;
}

void ETDDLStatement::CheckTableDoesNotExist(const TableSpecification& in_specification) const
{
    if (GetDataEngine().DoesTableExist(in_specification.GetCatalog(), in_specification.GetSchema(),
                                       in_specification.GetName()))
    {
        SETHROW(SE_ERR_TABLE_OR_VIEW_ALREADY_EXISTS, in_specification.GetName());
    }
}

} // namespace SQLEngine
} // namespace Tavro
