#include "SQLEngine/ETree/Statement/DDL/ETCreateTableStatement.h"

#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/SESqlEngineException.h"
#include "SQLEngine/TableSpecification.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/Statement/DDL/ETCreateTableStatement";

} // namespace

ET_DEFINE_NODE_OPERATIONS(ETCreateTableStatement, ET_NT_STMT_CREATE_TABLE, VisitCreateTableStatement)

ETCreateTableStatement::ETCreateTableStatement(DSIExtDataEngineContext* in_context,
                                               Support::SharedPtr<TableSpecification> in_specification)
    : ETDDLStatement(in_context), m_specification(std::move(in_specification))
{
    if (m_specification.IsNull())
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
}

ETCreateTableStatement::~ETCreateTableStatement() = default;

void ETCreateTableStatement::DoExecuteCurrentParamSet()
{
    CheckTableDoesNotExist(*m_specification);
    GetDataEngine().CreateTable(m_specification);
}

} // namespace SQLEngine
} // namespace Tavro
