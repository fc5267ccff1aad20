#pragma once

#include "DSI/DSIResultSetColumns.h"
#include "Support/AutoPtr.h"
#include "Support/tavro_wstring.h"

#include <vector>

namespace Tavro {
namespace DSI {
class IColumns;
} // namespace DSI

namespace Drune {

// The result-set schema of one execution: the columns its creator already
// knows, those the client learned from the server, and which of them is
// reported. A record owns only the learned columns.
struct _DruneResultSetSchema
{
    // Columns the creator computed (for a "LIMIT 0" probe, copied from the
    // schema of the statement it describes); not owned, may be null.
    DSI::IColumns* m_preparedColumns = nullptr;

    // Columns learned from the server; deleted with the record.
    Support::AutoPtr<DSI::DSIResultSetColumns> m_ownedColumns;

    // The columns reported: one of the two above, null until known.
    DSI::IColumns* m_columns = nullptr;

    // Set once the owned columns come from the executed statement.
    bool m_isFromExecution = false;

    // When m_ownedColumns were made from the server's descriptions (not for
    // a LIMIT 0 probe): those columns, and the reply of the descriptions, so
    // that the client may keep both for its next statement of the same
    // columns. Null otherwise.
    const DSI::DSIResultSetColumns* m_describedColumns = nullptr;
    const void* m_describingReply = nullptr;
    // Whether the prepared columns named them, and those names.
    bool m_isNamedByPrepared = false;
    std::vector<Support::tavro_wstring> m_describingNames;
};

} // namespace Drune
} // namespace Tavro
