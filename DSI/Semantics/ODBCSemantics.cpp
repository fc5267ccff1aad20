/*
 * Supplies the default behaviour of the ODBC hooks, for a driver to override where it differs.
 * Most hooks do nothing or return a fixed answer, and leave their reference arguments untouched.
 * Two hold logic of their own: the row limit handler, which depends on GetRowLimit, and the
 * null-catalog filter, which reads a connection property.
 */
#include "DSI/ODBCSemantics.h"

#include "DSI/DSIException.h"
#include "DSI/IConnection.h"
#include "DSI/IStatement.h"
#include "Support/AttributeData.h"
#include "Support/NumberConverter.h"

namespace Tavro {
namespace DSI {

using Support::tavro_wstring;

ODBCSemantics::~ODBCSemantics() = default;

void ODBCSemantics::NotifyConnectionMethod(IConnection&, ConnectionMethod) const {}

void ODBCSemantics::OnSqlDescribeParamReturnsZeroSize(IStatement&) const {}

// Zero stands for no limit; OnRowLimitReached relies on that meaning.
uint64_t ODBCSemantics::GetRowLimit(IStatement&) const
{
    return 0;
}

void ODBCSemantics::GetSensitiveKeyValue(IConnection&, const tavro_wstring&, tavro_wstring&,
                                         const Support::ConnectionSettingMap&)
{
}

// Aborts in both cases, with a text that tells which rule was broken: with a limit of 0 the call
// itself is wrong, with a limit of 100 this handler needs an override too.
void ODBCSemantics::OnRowLimitReached(IStatement& in_statement) const
{
    // Only a driver with a row limit reaches a limit; it must also say what
    // happens then.
    if (0 == GetRowLimit(in_statement))
    {
        Support::tavro_abort(__func__, __FILE__, __LINE__, "%s",
                             "Should never be called, unless GetRowLimit is overriden.");
    }
    Support::tavro_abort(__func__, __FILE__, __LINE__, "%s", "OnRowLimitReached must be overriden if GetRowLimit is.");
}

// Neither status array is read or written before the answer false.
bool ODBCSemantics::HandleParameterSetStatuses(IQueryExecutor&, unsigned short*, unsigned short*, uint64_t)
{
    return false;
}

void ODBCSemantics::SqlBindParameterPostHook(IStatement&, uint16_t, DSIParameterType, int16_t, int16_t, uint64_t,
                                             int16_t, bool, int64_t, Support::SqlTypeMetadata&,
                                             Support::SqlCTypeMetadata&)
{
}

tavro_wstring::CaseInsensitiveBehaviour ODBCSemantics::GetCaseInsensitiveBehaviourForConnSettings(IConnection&)
{
    return tavro_wstring::CI_BEHAVIOUR_DEFAULT;
}

void ODBCSemantics::SqlBindParameterPreHook(IStatement&, uint16_t&, int16_t&, int16_t&, int16_t&, uint64_t&, int16_t&,
                                            void*&, int64_t&, int64_t*&)
{
}

void ODBCSemantics::SqlGetDataPreHook(IStatement&, uint16_t, const Support::SqlTypeMetadata&, Support::SqlCData&) {}

bool ODBCSemantics::AllowFakeTransactions(IConnection&)
{
    return false;
}

// Answers with the connection's current catalog whatever the metadata table, as the table id is
// ignored.
tavro_wstring ODBCSemantics::GetFilterForNullCatalog(DSIMetadataTableID, IStatement& in_statement)
{
    IConnection* connection = in_statement.GetParentConnection();
    Support::AttributeData* catalog = connection->GetProperty(DSI_CONN_CURRENT_CATALOG);
    if (nullptr == catalog)
    {
        // A connection that keeps no current catalog is reported, not
        // dereferenced.
        throw DSIException(
            Support::DIAG_GENERAL_ERROR, L"DSIConnPropNotFound",
            std::vector<tavro_wstring>{Support::NumberConverter::ConvertInt32ToWString(DSI_CONN_CURRENT_CATALOG)});
    }
    // A property that exists but holds no string gives a default-constructed string, while a
    // missing property throws above.
    return catalog->GetWStringValue() ? *catalog->GetWStringValue() : tavro_wstring();
}

bool ODBCSemantics::EnableAutoIPDByDefault(IConnection&)
{
    return true;
}

void ODBCSemantics::SQLDescribeParamPostHook(IStatement&, uint16_t, short*, unsigned long*, short*, short*,
                                             const Support::SqlTypeMetadata&)
{
}

bool ODBCSemantics::StrictFowardOnlyCursorOrientation(IConnection&)
{
    return true;
}

bool ODBCSemantics::IsLengthKnown(const Support::SqlTypeMetadata&)
{
    return true;
}

} // namespace DSI
} // namespace Tavro
