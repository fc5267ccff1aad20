/*
 * Serves a statement from a result handed in ready-made, with no query executor behind it, so
 * asking for an executor throws and asking for prepare metadata aborts.
 */
#include "ODBC/CatalogQueryManager.h"

#include "DSI/IResult.h"
#include "ODBC/ODBCInternalException.h"
#include "ODBC/Statement.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace ODBC {

CatalogQueryManager::CatalogQueryManager(Support::AutoPtr<DSI::IResult> in_result, Statement* in_statement)
    : QueryManager(in_statement), m_result(std::move(in_result))
{
}

// m_result is a member and is destroyed only after this body has run, so it still exists while the
// cursor closes.
CatalogQueryManager::~CatalogQueryManager()
{
    // The cursor and the IRD may read the result.
    CloseCursor();
}

QueryExecutor& CatalogQueryManager::GetQueryExecutor()
{
    TAVROTHROW(ODBCInternalException(Support::tavro_wstring(L"NoQueryExecutor")));
}

DSI::IColumns* CatalogQueryManager::GetPrepareMetadata()
{
    Support::tavro_abort(__func__, __FILE__, __LINE__, "Should never be called!");
}

} // namespace ODBC
} // namespace Tavro
