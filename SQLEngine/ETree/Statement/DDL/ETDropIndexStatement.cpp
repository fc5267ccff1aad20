#include "SQLEngine/ETree/Statement/DDL/ETDropIndexStatement.h"

#include "SQLEngine/DSIExtResultSet.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/IIndexMetadata.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

ET_DEFINE_NODE_OPERATIONS(ETDropIndexStatement, ET_NT_STMT_DROP_INDEX, VisitDropIndexStatement)

ETDropIndexStatement::ETDropIndexStatement(const Support::tavro_wstring& in_name,
                                           Support::SharedPtr<DSIExtResultSet> in_table,
                                           DSIExtDataEngineContext* in_context)
    : ETDDLStatement(in_context), m_name(in_name), m_table(std::move(in_table))
{
    TAVRO_ASSERT(!m_table.IsNull());
}

ETDropIndexStatement::~ETDropIndexStatement() = default;

void ETDropIndexStatement::DoExecuteCurrentParamSet()
{
    const IIndexMetadata* const index = m_table->GetIndexes().GetIndexMetadata(m_name);
    if (!index)
    {
        SETHROW(SE_ERR_INDEX_NOT_FOUND, m_name);
    }
    m_table->DropIndex(index);
}

} // namespace SQLEngine
} // namespace Tavro
