#include "SQLEngine/ETree/Statement/DDL/ETDropTableStatement.h"

#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

ET_DEFINE_NODE_OPERATIONS(ETDropTableStatement, ET_NT_STMT_DROP_TABLE, VisitDropTableStatement)

ETDropTableStatement::ETDropTableStatement(const Support::tavro_wstring& in_catalog,
                                           const Support::tavro_wstring& in_schema,
                                           const Support::tavro_wstring& in_table, DSIExtDataEngineContext* in_context)
    : ETDDLStatement(in_context), m_catalog(in_catalog), m_schema(in_schema), m_table(in_table)
{
}

ETDropTableStatement::~ETDropTableStatement() = default;

void ETDropTableStatement::DoExecuteCurrentParamSet()
{
    DSIExtSqlDataEngine& engine = GetDataEngine();
    if (!engine.DoesTableExist(m_catalog, m_schema, m_table))
    {
        SETHROW(SE_ERR_TABLE_OR_VIEW_NOT_FOUND, m_table);
    }
    engine.DropTable(m_catalog, m_schema, m_table, TABLE_DROP_UNSPECIFIED);
}

} // namespace SQLEngine
} // namespace Tavro
