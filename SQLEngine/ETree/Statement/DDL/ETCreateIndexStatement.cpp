#include "SQLEngine/ETree/Statement/DDL/ETCreateIndexStatement.h"

#include "SQLEngine/DSIExtResultSet.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/IIndexMetadata.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

ET_DEFINE_NODE_OPERATIONS(ETCreateIndexStatement, ET_NT_STMT_CREATE_INDEX, VisitCreateIndexStatement)

ETCreateIndexStatement::ETCreateIndexStatement(const Support::tavro_wstring& in_name,
                                               const std::vector<DSIExtIndexColumn>& in_columns,
                                               const Support::tavro_wstring& in_type, bool in_isUnique,
                                               const Support::SharedPtr<DSIExtResultSet>& in_table,
                                               DSIExtDataEngineContext* in_context)
    : ETDDLStatement(in_context),
      m_name(in_name),
      m_columns(in_columns),
      m_type(in_type),
      m_isUnique(in_isUnique),
      m_table(in_table)
{
    TAVRO_ASSERT(!m_table.IsNull());
}

ETCreateIndexStatement::~ETCreateIndexStatement() = default;

void ETCreateIndexStatement::DoExecuteCurrentParamSet()
{
    if (m_table->GetIndexes().GetIndexMetadata(m_name))
    {
        SETHROW(SE_ERR_INDEX_ALREADY_EXISTS, m_name);
    }
    // Every set hands the table the columns as they were given.
    std::vector<DSIExtIndexColumn> columns(m_columns);
    m_table->CreateIndex(m_name, columns, m_type, m_isUnique);
}

} // namespace SQLEngine
} // namespace Tavro
