#include "ODBC/QueryManager.h"

#include "DSI/DSIStmtPropertyKey.h"
#include "DSI/IStatement.h"
#include "ODBC/Statement.h"
#include "Support/AttributeData.h"

namespace Tavro {
namespace ODBC {

QueryManager::QueryManager(Statement* in_statement)
    : m_statement(in_statement),
      m_rowsetSize(in_statement->GetDSIStatement()->GetProperty(DSI::DSI_STMT_ROWSET_SIZE)->GetUIntNativeValue())
{
}

QueryManager::~QueryManager() = default;

void QueryManager::NotifyDoneWithResults() {}

bool QueryManager::MoveToNextResult()
{
    return false;
}

uint16_t QueryManager::GetNumParams()
{
    return 0;
}

void QueryManager::CancelOperation(bool in_fromCancel)
{
    DoCancelOperation(in_fromCancel);
}

} // namespace ODBC
} // namespace Tavro
