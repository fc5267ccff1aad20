/*
 * Keeps a connection's attributes and sends each read or write to the place that owns the value.
 * Attributes held by the ODBC layer, and statement attributes set as defaults for statements, live
 * in m_values; the rest go to the DSI connection as mapped or custom properties. SetAttribute
 * checks, converts, stores and then notifies, so a refused value reaches no listener. Statement
 * stores listen here and copy their starting values from this store while holding its lock.
 * Pointers returned by the getters are borrowed from the map or the data store.
 */
#include "ODBC/ConnectionAttributes.h"

#include "AttributeErrors.h"
#include "DSI/DSIConnProperties.h"
#include "DSI/DSIDriverPropertyKey.h"
#include "DSI/IConnection.h"
#include "DSI/IDriver.h"
#include "DSI/IEnvironment.h"
#include "ODBC/Connection.h"
#include "ODBC/ConnectionAttributesInfo.h"
#include "ODBC/Driver.h"
#include "ODBC/FunctionEntrance.h"
#include "ODBC/ODBCInternalException.h"
#include "ODBC/StatementAttributes.h"
#include "ODBC/StatementAttributesInfo.h"
#include "Support/CriticalSectionLock.h"
#include "Support/ILogger.h"
#include "Support/VoidPtrConverter.h"
#include "Tools/trace.h"

#include <sqlext.h>

namespace Tavro {
namespace ODBC {

using Support::AttributeData;
using Support::AttributeType;
using Support::AutoPtr;
using Support::CriticalSectionLock;
using Support::tavro_wstring;

namespace {

const ConnectionAttributesInfo& ConnInfo()
{
    return ConnectionAttributesInfo::s_instance;
}

const StatementAttributesInfo& StmtInfo()
{
    return StatementAttributesInfo::s_instance;
}

// On false, out_key must not be read; callers then try the id as a custom property.
bool MapToDSIProperty(int32_t in_attribute, DSI::DSIConnPropertyKey& out_key)
{
    return DSI::DSIConnProperties::MapConnAttrKeyToDSIConnPropKey(in_attribute, out_key);
}

// Missing info counts as 0, which both async checks take as "not supported": one wants exactly 1,
// and the other refuses SQL_AM_NONE, which is 0.
uint32_t InfoAsUInt32(Connection& in_connection, uint16_t in_infoType)
{
    const AttributeData* value = in_connection.GetInfo(in_infoType);
    return (nullptr != value) ? value->GetUInt32Value() : 0;
}

bool IsTranslationAttribute(int32_t in_attribute)
{
    return (SQL_ATTR_TRANSLATE_LIB == in_attribute) || (SQL_ATTR_TRANSLATE_OPTION == in_attribute);
}

// A null string stands for "no text": what an application that passes a
// null pointer gives. Only text whose first character ends it is empty.
bool IsEmptyText(void* in_value, int32_t in_length)
{
    // Uses the same conversion as storing does, so the check sees the text that would be stored.
    AutoPtr<AttributeData> text = Attributes::MakeNewAttrData(in_value, Support::ATTR_WSTRING, in_length);
    return text->GetWStringValue()->IsEmpty();
}

} // namespace

ConnectionAttributes::ConnectionAttributes(Connection* in_connection, EnvironmentAttributes* in_environmentAttributes)
    : Attributes(&in_connection->GetDiagManager()),
      m_connection(in_connection),
      m_environmentAttributes(in_environmentAttributes)
{
    SetDefaults();
}

ConnectionAttributes::~ConnectionAttributes() = default;

// Runs at construction and again after a connection reset. It replaces these three entries and
// leaves the others in m_values alone.
void ConnectionAttributes::SetDefaults()
{
    CriticalSectionLock lock(m_criticalSection);
    // The kinds must match the rows in ConnectionAttributesInfo, since ExtractAttrData takes the
    // output size from the kind: 8 bytes for this one and 4 for the next two.
    m_values.TakeOwnership(SQL_ATTR_ASYNC_ENABLE, AttributeData::MakeNewUIntNativeAttributeData(0).Detach());
    m_values.TakeOwnership(SQL_ATTR_METADATA_ID, AttributeData::MakeNewUInt32AttributeData(0).Detach());
    m_values.TakeOwnership(SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE, AttributeData::MakeNewUInt32AttributeData(0).Detach());
}

void ConnectionAttributes::GetAttribute(int32_t in_attribute, void* out_buffer, int32_t in_bufferLength,
                                        int32_t* out_stringLength)
{
    // Held across lookup and copying, because the value is borrowed and a set on another thread
    // could replace it in between. The inner GetAttribute takes the same recursive lock again.
    CriticalSectionLock lock(m_criticalSection);
    ExtractAttrData(&m_connection->GetDiagManager(), *GetAttribute(in_attribute), in_bufferLength, out_buffer,
                    out_stringLength);
}

// The lock is released on return while the result is still borrowed. A caller that needs the value
// for longer must hold the critical section itself or clone the value, as StatementAttributes
// does.
const AttributeData* ConnectionAttributes::GetAttribute(int32_t in_attribute)
{
    // A reset is a request and leaves no value to read. It is flagged NON_DSI, so without this
    // check the lookup would report missing data instead of an invalid identifier.
    if (SQL_ATTR_RESET_CONNECTION == in_attribute)
    {
        AttributeErrors::RaiseInvalidAttrIdent(tavro_wstring(L"SQL_ATTR_RESET_CONNECTION"));
    }
    CriticalSectionLock lock(m_criticalSection);
    // A statement attribute is answered from here if it was set on the connection. Otherwise the
    // lookup goes on as for a connection attribute.
    if (StmtInfo().IsStatementAttribute(in_attribute))
    {
        const auto found = m_values.find(in_attribute);
        if (m_values.end() != found)
        {
            return found->second;
        }
    }
    return GetAttributeData(in_attribute);
}

// Tries the held values first, then a mapped DSI property, then a custom property, and raises an
// invalid identifier if none fits. The caller holds the lock.
const AttributeData* ConnectionAttributes::GetAttributeData(int32_t in_attribute)
{
    // The attribute table has a row for this id, so it has to be refused by hand before the
    // lookup.
    if (SQL_ATTR_ANSI_APP == in_attribute)
    {
        AttributeErrors::RaiseInvalidAttrIdent(in_attribute);
    }
    if (ConnInfo().IsNonDSIAttribute(in_attribute))
    {
        const auto found = m_values.find(in_attribute);
        if (m_values.end() == found)
        {
            // The table has four NON_DSI ids. SetDefaults fills three and GetAttribute refuses the
            // fourth, so a new held attribute needs a default there or its first read ends here.
            TAVROTHROW(NoDataException(tavro_wstring(L"AttrValNotFound")));
        }
        return found->second;
    }
    DSI::IConnection* dsiConnection = m_connection->GetDSIConnection();
    DSI::DSIConnPropertyKey key;
    if (MapToDSIProperty(in_attribute, key))
    {
        return dsiConnection->GetProperty(key);
    }
    if (dsiConnection->IsCustomProperty(in_attribute))
    {
        return dsiConnection->GetCustomProperty(in_attribute);
    }
    AttributeErrors::RaiseInvalidAttrIdent(in_attribute);
}

// Lets a new statement store look for defaults without exceptions: null means that the value is
// kept elsewhere or has not been set. Only an id unknown to both tables raises. The caller must
// hold the critical section for as long as it uses the result.
const AttributeData* ConnectionAttributes::GetODBCAttribute(int32_t in_attribute)
{
    const bool isStatementAttribute = StmtInfo().IsStatementAttribute(in_attribute);
    if (!isStatementAttribute && !ConnInfo().IsConnectionAttribute(in_attribute))
    {
        AttributeErrors::RaiseInvalidAttrIdent(in_attribute);
    }
    // For an id in both tables the statement table decides here, whereas SetAttribute lets the
    // connection table decide.
    const bool isHeld =
        isStatementAttribute ? StmtInfo().IsNonDSIAttribute(in_attribute) : ConnInfo().IsNonDSIAttribute(in_attribute);
    if (!isHeld)
    {
        return nullptr;
    }
    CriticalSectionLock lock(m_criticalSection);
    const auto found = m_values.find(in_attribute);
    return (m_values.end() != found) ? found->second : nullptr;
}

void ConnectionAttributes::SetAttribute(int32_t in_attribute, void* in_value, int32_t in_length)
{
    ODBC_FUNCTION_ENTRANCE(m_connection->GetLog(), "ConnectionAttributes", "SetAttribute");
    CriticalSectionLock lock(m_criticalSection);

    // Comes before conversion and storage, so a refused call leaves the stored values as they
    // were.
    CheckSettable(in_attribute, in_value, in_length);
    AutoPtr<AttributeData> value = MakeNewAttrData(in_value, KindForSetting(in_attribute), in_length);

    // An id in both tables is handled as a connection attribute. This branch takes ids that belong
    // to statements alone and keeps the value as a default for them.
    if (!ConnInfo().IsConnectionAttribute(in_attribute) && StmtInfo().IsStatementAttribute(in_attribute))
    {
        if (!StoreStatementAttribute(in_attribute, std::move(value)))
        {
            // The cursor type was left as it was and a warning has been posted, so listeners must
            // not hear of the requested value.
            return;
        }
    }
    else if (ConnInfo().IsNonDSIAttribute(in_attribute))
    {
        StoreHeldAttribute(in_attribute, std::move(value));
    }
    else
    {
        StoreInDataStore(in_attribute, std::move(value));
    }
    // Listeners get the application's raw pointer and convert it themselves. This store's lock is
    // still held, so locks are taken in the order connection store, then statement store.
    NotifyAttributeChanged(in_attribute, in_value, in_length);
}

// Gathers the refusals that depend on the connection, the driver or the declared ODBC version. It
// throws on refusal and stores nothing.
void ConnectionAttributes::CheckSettable(int32_t in_attribute, void* in_value, int32_t in_length)
{
    const uint32_t low32 = Support::VoidPtrConverter::GetUInt32FromVoidPtr(in_value);
    if ((SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE == in_attribute) && (SQL_ASYNC_DBC_ENABLE_ON == low32) &&
        (1 != InfoAsUInt32(*m_connection, SQL_ASYNC_DBC_FUNCTIONS)))
    {
        AttributeErrors::Raise(Support::DIAG_OPTL_FEAT_NOT_IMPLD, L"SetAsyncEnabNotSupported");
    }
    // These settings belong to a single statement, so an application that declared ODBC 3 or later
    // cannot give them to a connection. An ODBC 2 application passes this check.
    if (m_connection->GetDiagManager().IsAtLeastODBCVersion(3) &&
        ((SQL_ATTR_APP_ROW_DESC == in_attribute) || (SQL_ATTR_APP_PARAM_DESC == in_attribute) ||
         (SQL_ATTR_ENABLE_AUTO_IPD == in_attribute)))
    {
        AttributeErrors::RaiseInvalidAttrIdent(in_attribute);
    }
    // Only switching on is refused; switching off passes even if the data store has no
    // asynchronous mode. The whole pointer is compared because this attribute is a native integer.
    if ((SQL_ATTR_ASYNC_ENABLE == in_attribute) && (reinterpret_cast<uintptr_t>(in_value) == SQL_ASYNC_ENABLE_ON) &&
        (SQL_AM_NONE == InfoAsUInt32(*m_connection, SQL_ASYNC_MODE)))
    {
        AttributeErrors::Raise(Support::DIAG_OPTL_FEAT_NOT_IMPLD, L"SetAsyncEnabNotSupported");
    }
    if (IsTranslationAttribute(in_attribute))
    {
        if (1 != m_connection->GetDriverPropertyAsUInt32(DSI::DSI_DRIVER_TRANSLATION_ATTRIBUTES_SUPPORTED))
        {
            AttributeErrors::RaiseInvalidAttrIdent(in_attribute);
        }
        // A null pointer passes, but empty text is refused. The text is read only for SQL_NTS,
        // since a length of 0 already shows that it is empty.
        if ((SQL_ATTR_TRANSLATE_LIB == in_attribute) && (nullptr != in_value) &&
            ((0 == in_length) || ((SQL_NTS == in_length) && IsEmptyText(in_value, in_length))))
        {
            AttributeErrors::RaiseInvalidAttrVal();
        }
    }
    // Both tables are asked, because ids from either can be set on a connection.
    if (ConnInfo().IsReadOnlyAttribute(in_attribute) || StmtInfo().IsReadOnlyAttribute(in_attribute))
    {
        AttributeErrors::Raise(Support::DIAG_INVALID_ATTR_OPT_IDENT, L"CannotSetReadOnlyAttr");
    }
}

// Picks the kind that decides how the pointer argument is converted. Unknown ids raise here, so
// storing later deals only with ids found in a table or claimed by the data store as custom.
AttributeType ConnectionAttributes::KindForSetting(int32_t in_attribute)
{
    if (ConnInfo().IsConnectionAttribute(in_attribute))
    {
        return ConnInfo().GetAttributeType(in_attribute);
    }
    if (StmtInfo().IsStatementAttribute(in_attribute))
    {
        return StmtInfo().GetAttributeType(in_attribute);
    }
    DSI::IConnection* dsiConnection = m_connection->GetDSIConnection();
    if (dsiConnection->IsCustomProperty(in_attribute))
    {
        return dsiConnection->GetCustomPropertyType(in_attribute);
    }
    Support::ILogger* log = m_connection->GetLog();
    if ((nullptr != log) && (log->GetLogLevel() > Support::LOG_WARNING))
    {
        log->LogInfo("Tavro::ODBC", "ConnectionAttributes", "SetAttribute", "Invalid attribute: %d", in_attribute);
    }
    AttributeErrors::RaiseInvalidAttrIdent(in_attribute);
}

// Applies the same value check as a statement does, so an unsupported default is refused when it
// is set and not when a statement is created.
bool ConnectionAttributes::StoreStatementAttribute(int32_t in_attribute, AutoPtr<AttributeData> in_value)
{
    if (!StatementAttributes::IsValueSupported(in_attribute, in_value.Get()))
    {
        // A cursor type is downgraded and not refused: asking for SQL_CURSOR_STATIC (3) posts a
        // "value changed" warning and stores nothing, since 0 is the only supported type.
        if (SQL_ATTR_CURSOR_TYPE == in_attribute)
        {
            AttributeErrors::PostValueChanged(m_warningListener);
            return false;
        }
        AttributeErrors::RaiseInvalidAttrVal();
    }
    m_values.TakeOwnership(in_attribute, in_value.Detach());
    return true;
}

void ConnectionAttributes::StoreHeldAttribute(int32_t in_attribute, AutoPtr<AttributeData> in_value)
{
    switch (in_attribute)
    {
    case SQL_ATTR_ASYNC_ENABLE:
    case SQL_ATTR_METADATA_ID:
        if (1 < in_value->GetUIntNativeValue())
        {
            AttributeErrors::RaiseInvalidAttrVal();
        }
        break;
    case SQL_ATTR_RESET_CONNECTION:
        // Only SQL_RESET_CONNECTION_YES asks for a reset; other numbers are refused before
        // anything is touched.
        if (SQL_RESET_CONNECTION_YES != in_value->GetUInt32Value())
        {
            AttributeErrors::RaiseInvalidAttrVal();
        }
        ResetConnection();
        // Write-only: the request is carried out, not kept.
        return;
    default:
        break;
    }
    m_values.TakeOwnership(in_attribute, in_value.Detach());
}

// The statement check comes first, so a refused reset changes nothing. The data store is reset
// before the held defaults are restored, so if Reset throws, the held values stay as they were.
void ConnectionAttributes::ResetConnection()
{
    if (m_connection->HasStatements())
    {
        TAVROTHROW(ODBCInternalException(Support::LocalizableDiagnostic(
            Support::ODBC_ERROR, tavro_wstring(L"GenErr1"),
            std::vector<tavro_wstring>{
                tavro_wstring(L"SQL_ATTR_RESET_CONNECTION set when the connection has active statements.")})));
    }
    m_connection->GetDSIConnection()->Reset();
    SetDefaults();
}

void ConnectionAttributes::StoreInDataStore(int32_t in_attribute, AutoPtr<AttributeData> in_value)
{
    DSI::IConnection* dsiConnection = m_connection->GetDSIConnection();
    DSI::DSIConnPropertyKey key;
    // Ids without a mapping are custom properties, since KindForSetting has already raised for
    // unknown ones.
    if (!MapToDSIProperty(in_attribute, key))
    {
        dsiConnection->SetCustomProperty(in_attribute, std::move(in_value));
        return;
    }
    if (!dsiConnection->IsValueSupported(key, *in_value))
    {
        // Works on in_value itself: on true it holds the substitute that SetProperty stores below.
        // On false there is no close value and the call fails with the property unchanged.
        if (!dsiConnection->GetNewSimilarValue(key, *in_value))
        {
            AttributeErrors::RaiseInvalidAttrVal();
        }
        AttributeErrors::PostValueChanged(m_warningListener);
    }
    dsiConnection->SetProperty(key, std::move(in_value));
}

void ConnectionAttributes::AttributeChanged(int32_t in_attribute, void* in_value, int32_t in_length)
{
    SetAttribute(in_attribute, in_value, in_length);
}

bool ConnectionAttributes::IsConnectionAttributeSet(int32_t in_attribute)
{
    CriticalSectionLock lock(m_criticalSection);
    const bool isConnectionAttribute = ConnInfo().IsConnectionAttribute(in_attribute);
    if (!isConnectionAttribute)
    {
        // A statement attribute counts as set once it is in m_values. New statements use this
        // answer to decide whether to copy the value or keep the data store's own default.
        return StmtInfo().IsStatementAttribute(in_attribute) && (m_values.end() != m_values.find(in_attribute));
    }
    if (ConnInfo().IsNonDSIAttribute(in_attribute) && (m_values.end() != m_values.find(in_attribute)))
    {
        return true;
    }
    return m_connection->GetDSIConnection()->IsCustomProperty(in_attribute);
}

bool ConnectionAttributes::IsCustomAttribute(int32_t in_attribute)
{
    CriticalSectionLock lock(m_criticalSection);
    return m_connection->GetDSIConnection()->IsCustomProperty(in_attribute);
}

AttributeType ConnectionAttributes::GetCustomAttributeType(int32_t in_attribute)
{
    // Checked first so that an unknown id ends as an invalid identifier and the data store is not
    // asked for the type of a property it lacks.
    if (!IsCustomAttribute(in_attribute))
    {
        AttributeErrors::RaiseInvalidAttrIdent(in_attribute);
    }
    return m_connection->GetDSIConnection()->GetCustomPropertyType(in_attribute);
}

} // namespace ODBC
} // namespace Tavro
