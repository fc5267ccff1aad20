/*
 * Keeps a statement's attributes and sends each to its owner: m_values for those the ODBC layer
 * holds, a descriptor's header field, the statement's choice of descriptor, or the DSI statement.
 * Construction copies defaults from the connection's store and registers as its listener, so later
 * changes on the connection arrive through AttributeChanged. When the data store substitutes a
 * similar value, the previous one is kept in m_savedSettings until RevertToSavedSettings puts it
 * back. Getting, setting and reverting share one recursive lock.
 */
#include "ODBC/StatementAttributes.h"

#include "AttributeErrors.h"
#include "AttributeTableLookup.h"
#include "DSI/DSIConnPropertyKey.h"
#include "DSI/DSIStmtProperties.h"
#include "DSI/IConnection.h"
#include "DSI/IStatement.h"
#include "DSI/ODBCSemantics.h"
#include "ODBC/AppDescriptor.h"
#include "ODBC/Connection.h"
#include "ODBC/ConnectionAttributes.h"
#include "ODBC/Driver.h"
#include "ODBC/FunctionEntrance.h"
#include "ODBC/ImplParamDescriptor.h"
#include "ODBC/ImplRowDescriptor.h"
#include "ODBC/ImplicitAppDescriptor.h"
#include "ODBC/ODBCInternalException.h"
#include "ODBC/Statement.h"
#include "ODBC/StatementAttributesInfo.h"
#include "Support/CriticalSectionLock.h"
#include "Support/ILogger.h"
#include "Support/VoidPtrConverter.h"
#include "Tools/trace.h"

#include <sqlext.h>

#include <cstring>

namespace Tavro {
namespace ODBC {

using Support::AttributeData;
using Support::AttributeType;
using Support::AutoPtr;
using Support::CriticalSectionLock;
using Support::tavro_wstring;

namespace {

const StatementAttributesInfo& StmtInfo()
{
    return StatementAttributesInfo::s_instance;
}

bool MapToDSIProperty(int32_t in_attribute, DSI::DSIStmtPropertyKey& out_key)
{
    return DSI::DSIStmtProperties::MapStmtAttrKeyToDSIStmtPropKey(in_attribute, out_key);
}

// The four ODBC descriptors: application row and parameter, implementation row and parameter.
// HeaderDescriptor turns a role into the statement's current descriptor on each call, since the
// application can attach another one.
enum DescriptorRole
{
    ARD,
    APD,
    IRD,
    IPD
};

// Which header field of which descriptor a statement attribute is; integer
// fields receive the address of a copy of the application's value, pointer
// fields the value itself.
struct HeaderMappingRow
{
    int32_t m_id;
    DescriptorRole m_descriptor;
    int16_t m_field;
    bool m_isInteger;
};

// The same field serves different attributes through different descriptors:
// SQL_DESC_ARRAY_STATUS_PTR is the row status array on the IRD, the row operation array on the
// ARD, the parameter operation array on the APD and the parameter status array on the IPD.
constexpr HeaderMappingRow HEADER_MAPPING[] = {
    {SQL_ATTR_ROW_BIND_TYPE, ARD, SQL_DESC_BIND_TYPE, true},
    {SQL_ATTR_PARAM_BIND_OFFSET_PTR, APD, SQL_DESC_BIND_OFFSET_PTR, false},
    {SQL_ATTR_PARAM_BIND_TYPE, APD, SQL_DESC_BIND_TYPE, true},
    {SQL_ATTR_PARAM_OPERATION_PTR, APD, SQL_DESC_ARRAY_STATUS_PTR, false},
    {SQL_ATTR_PARAM_STATUS_PTR, IPD, SQL_DESC_ARRAY_STATUS_PTR, false},
    {SQL_ATTR_PARAMS_PROCESSED_PTR, IPD, SQL_DESC_ROWS_PROCESSED_PTR, false},
    {SQL_ATTR_PARAMSET_SIZE, APD, SQL_DESC_ARRAY_SIZE, true},
    {SQL_ATTR_ROW_BIND_OFFSET_PTR, ARD, SQL_DESC_BIND_OFFSET_PTR, false},
    {SQL_ATTR_ROW_OPERATION_PTR, ARD, SQL_DESC_ARRAY_STATUS_PTR, false},
    {SQL_ATTR_ROW_STATUS_PTR, IRD, SQL_DESC_ARRAY_STATUS_PTR, false},
    {SQL_ATTR_ROWS_FETCHED_PTR, IRD, SQL_DESC_ROWS_PROCESSED_PTR, false},
    {SQL_ATTR_ROW_ARRAY_SIZE, ARD, SQL_DESC_ARRAY_SIZE, true},
};
static_assert(AttributeTable::IsSorted(HEADER_MAPPING), "header mapping sorted by id");

// For ids that StatementAttributesInfo has already classified. Getting here means that its lists
// and the table or switches below disagree, so the error is an internal one and carries the id.
[[noreturn]] void RaiseInternalInvalidAttrIdent(int32_t in_attribute)
{
    TAVROTHROW(ODBCInternalException(Support::LocalizableDiagnostic(
        Support::ODBC_ERROR, OdbcErrInvalidAttrIdent,
        std::vector<tavro_wstring>{Support::NumberConverter::ConvertInt32ToWString(in_attribute)})));
}

// Keeps the full pointer width, as most statement attributes are native integers passed in the
// pointer itself.
uint64_t WholeValue(void* in_value)
{
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(in_value));
}

} // namespace

StatementAttributes::StatementAttributes(Statement& in_statement, Connection& in_connection)
    : Attributes(&in_statement.GetDiagManager()),
      m_statement(in_statement),
      m_connectionAttributes(in_connection.GetAttributes())
{
    TAVRO_ASSERT(m_connectionAttributes);
    {
        // The connection store's values are borrowed while they are copied,
        // and a value set there meanwhile must reach this store.
        CriticalSectionLock lock(m_connectionAttributes->GetCriticalSection());
        SetODBCAttrDefaults(*m_connectionAttributes);
        SetDSIStmtPropDefaults(*m_connectionAttributes);
        m_connectionAttributes->RegisterListener(this);
    }
    // A timeout of 0 means that the connection gives no default. Otherwise it is set after the
    // connection's attributes have been copied, so it wins over a timeout among them. It goes
    // through SetAttribute, so the data store can still refuse or replace it.
    const uint64_t queryTimeout = in_connection.GetDefaultQueryTimeout();
    if (0 != queryTimeout)
    {
        SetAttribute(SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<void*>(static_cast<uintptr_t>(queryTimeout)), 0);
    }
}

// Without this, a later set on the connection would call into a destroyed store. The connection's
// lock makes this wait for a notification running on another thread, and the connection store must
// still exist at this point.
StatementAttributes::~StatementAttributes()
{
    m_connectionAttributes->UnregisterListener(this);
}

// Says what this layer itself can serve; the connection store uses the same check for defaults.
// Ids not listed return true, which leaves the decision to the data store or to other checks.
bool StatementAttributes::IsValueSupported(int32_t in_attribute, const AttributeData* in_value)
{
    const uint64_t value = in_value->GetUIntNativeValue();
    switch (in_attribute)
    {
    case SQL_ATTR_CURSOR_SENSITIVITY:
    case SQL_ATTR_CONCURRENCY:
        return 1 == value;
    // Zero means not scrollable, no bookmarks and a forward-only cursor. A SQL_CURSOR_STATIC
    // request (3) is therefore unsupported, and StoreHeldAttribute answers it with a warning.
    case SQL_ATTR_CURSOR_SCROLLABLE:
    case SQL_ATTR_USE_BOOKMARKS:
    case SQL_ATTR_CURSOR_TYPE:
        return 0 == value;
    // On/off settings: 0 and 1 pass and 2 does not. The value is unsigned, so a -1 from the
    // application is a very large number and fails as well.
    case SQL_ATTR_NOSCAN:
    case SQL_ATTR_ASYNC_ENABLE:
    case SQL_ATTR_RETRIEVE_DATA:
    case SQL_ATTR_ENABLE_AUTO_IPD:
    case SQL_ATTR_METADATA_ID:
        return value <= 1;
    default:
        return true;
    }
}

// Returns a fresh value that the caller owns. An id not listed throws, so an attribute newly added
// to the ODBC-only list also needs a case here, or creating a statement will fail.
AutoPtr<AttributeData> StatementAttributes::GetNewODBCSpecDefaultValue(int32_t in_attribute)
{
    switch (in_attribute)
    {
    case SQL_ATTR_CURSOR_SENSITIVITY:
    case SQL_ATTR_CURSOR_SCROLLABLE:
    case SQL_ATTR_QUERY_TIMEOUT:
    case SQL_ATTR_MAX_ROWS:
    case SQL_ATTR_NOSCAN:
    case SQL_ATTR_MAX_LENGTH:
    case SQL_ATTR_ASYNC_ENABLE:
    case SQL_ATTR_CURSOR_TYPE:
    case SQL_ATTR_USE_BOOKMARKS:
    case SQL_ATTR_ROW_NUMBER:
    case SQL_ATTR_ENABLE_AUTO_IPD:
    case SQL_ATTR_METADATA_ID:
        return AttributeData::MakeNewUIntNativeAttributeData(0);
    // Read-only concurrency, a rowset of one row, and data retrieval switched on.
    case SQL_ATTR_CONCURRENCY:
    case SQL_ROWSET_SIZE:
    case SQL_ATTR_RETRIEVE_DATA:
        return AttributeData::MakeNewUIntNativeAttributeData(1);
    default:
        TAVROTHROW(ODBCInternalException(tavro_wstring(L"ObtainDefaultStmtAttrValueFailed")));
    }
}

// Fills m_values before the statement is used. Each ODBC-only attribute takes the connection's
// value if there is a supported one and the default from the specification otherwise.
void StatementAttributes::SetODBCAttrDefaults(ConnectionAttributes& in_connectionAttributes)
{
    DSI::IConnection& dsiConnection = *m_statement.GetParentConnection()->GetDSIConnection();
    const AttributeData* autoIpd = dsiConnection.GetProperty(DSI::DSI_CONN_AUTO_IPD);
    // Automatic filling of the IPD starts switched on only if the data store reports the feature
    // as 1 and the driver's semantics ask for it by default. A missing property counts as off.
    const bool enableAutoIpd = (nullptr != autoIpd) && (1 == autoIpd->GetUInt32Value()) &&
                               Driver::GetDriver()->GetSemantics()->EnableAutoIPDByDefault(dsiConnection);
    m_values.TakeOwnership(SQL_ATTR_ENABLE_AUTO_IPD,
                           AttributeData::MakeNewUIntNativeAttributeData(enableAutoIpd ? 1 : 0).Detach());

    for (const int32_t id : StmtInfo().GetODBCOnlyAttributes())
    {
        // Already decided above; going through the loop would replace that result.
        if (SQL_ATTR_ENABLE_AUTO_IPD == id)
        {
            continue;
        }
        const AttributeData* fromConnection = in_connectionAttributes.GetODBCAttribute(id);
        AutoPtr<AttributeData> value;
        if ((nullptr != fromConnection) && IsValueSupported(id, fromConnection))
        {
            // The connection holds this as a 4-byte value, while the statement keeps native
            // integers. A plain clone would stay 4 bytes wide, and a read from the statement would
            // then fill only half of an 8-byte buffer.
            value = (SQL_ATTR_METADATA_ID == id)
                        ? AttributeData::MakeNewUIntNativeAttributeData(fromConnection->GetUInt32Value())
                        : fromConnection->Clone();
        }
        else
        {
            // Also used when the connection's value is one that this layer cannot serve; no
            // diagnostic is posted.
            value = GetNewODBCSpecDefaultValue(id);
        }
        m_values.TakeOwnership(id, value.Detach());
    }
}

void StatementAttributes::SetDSIStmtPropDefaults(ConnectionAttributes& in_connectionAttributes)
{
    DSI::IStatement* dsiStatement = m_statement.GetDSIStatement();
    for (const int32_t id : StmtInfo().GetDSIOnlyAttributes())
    {
        DSI::DSIStmtPropertyKey key;
        // Asking whether the attribute was set has to come before reading it, because GetAttribute
        // may raise for an id that was not. Skipped attributes keep the data store's own default.
        if (!MapToDSIProperty(id, key) || !in_connectionAttributes.IsConnectionAttributeSet(id))
        {
            continue;
        }
        const AttributeData* fromConnection = in_connectionAttributes.GetAttribute(id);
        if (nullptr == fromConnection)
        {
            continue;
        }
        // The connection keeps its value, so the statement needs a copy that it can hand over.
        AutoPtr<AttributeData> value = fromConnection->Clone();
        // A value the statement cannot take is left out without a
        // diagnostic: the statement keeps its own default.
        if (dsiStatement->IsValueSupported(key, value.Get()))
        {
            dsiStatement->SetProperty(key, std::move(value));
        }
    }
}

void StatementAttributes::GetAttribute(int32_t in_attribute, void* out_buffer, int32_t in_bufferLength,
                                       int32_t* out_stringLength)
{
    CriticalSectionLock lock(m_criticalSection);
    // Header and handle attributes are read from the descriptor attached at this moment, so a
    // newly attached descriptor takes effect on the next read.
    if (StmtInfo().IsDescHeaderAttribute(in_attribute))
    {
        GetDescHeaderAttr(in_attribute, out_buffer, out_stringLength);
        return;
    }
    if (StmtInfo().IsDescHandleAttribute(in_attribute))
    {
        GetDescHandleAttr(in_attribute, out_buffer);
        return;
    }
    ExtractAttrData(&m_statement.GetDiagManager(), *GetAttributeData(in_attribute), in_bufferLength, out_buffer,
                    out_stringLength);
}

// The result is borrowed from m_values or the data store and is not protected once this returns.
const AttributeData* StatementAttributes::GetAttribute(int32_t in_attribute)
{
    CriticalSectionLock lock(m_criticalSection);
    return GetAttributeData(in_attribute);
}

void StatementAttributes::GetCursorSettings(uint64_t& out_cursorType, uint64_t& out_useBookmarks)
{
    // Both are held here: one lock, and no lookup of where they live.
    CriticalSectionLock lock(m_criticalSection);
    out_cursorType = HeldAttributeData(SQL_ATTR_CURSOR_TYPE).GetUIntNativeValue();
    out_useBookmarks = HeldAttributeData(SQL_ATTR_USE_BOOKMARKS).GetUIntNativeValue();
}

// Returns a reference into m_values, so the caller must hold the lock while using it. An id
// without an entry throws and does not give a default.
const AttributeData& StatementAttributes::HeldAttributeData(int32_t in_attribute) const
{
    const auto found = m_values.find(in_attribute);
    if (m_values.end() == found)
    {
        TAVROTHROW(NoDataException(tavro_wstring(L"AttrValNotFound")));
    }
    return *found->second;
}

// Looks in m_values, then among mapped DSI properties, then among custom ones. An id that fits
// none of these is reported as invalid.
const AttributeData* StatementAttributes::GetAttributeData(int32_t in_attribute)
{
    if (StmtInfo().IsNonDSIAttribute(in_attribute))
    {
        return &HeldAttributeData(in_attribute);
    }
    DSI::IStatement* dsiStatement = m_statement.GetDSIStatement();
    DSI::DSIStmtPropertyKey key;
    if (MapToDSIProperty(in_attribute, key))
    {
        return dsiStatement->GetProperty(key);
    }
    if (dsiStatement->IsCustomProperty(in_attribute))
    {
        return dsiStatement->GetCustomProperty(in_attribute);
    }
    AttributeErrors::RaiseInvalidAttrIdent(in_attribute);
}

void StatementAttributes::SetAttribute(int32_t in_attribute, void* in_value, int32_t in_length)
{
    ODBC_FUNCTION_ENTRANCE(m_statement.GetLog(), "StatementAttributes", "SetAttribute");
    CriticalSectionLock lock(m_criticalSection);

    // Has to come before the descriptor branches, because the implementation descriptor handles
    // are refused in there as read-only.
    CheckSettable(in_attribute, in_value);
    if (StmtInfo().IsDescHeaderAttribute(in_attribute))
    {
        SetDescHeaderAttr(in_attribute, in_value);
        // Header and handle changes end here, so listeners of this store are not told about them.
        return;
    }
    if (StmtInfo().IsDescHandleAttribute(in_attribute))
    {
        SetDescHandleAttr(in_attribute, in_value);
        return;
    }
    if (SQL_ATTR_ENABLE_AUTO_IPD == in_attribute)
    {
        const AttributeData* autoIpd =
            m_statement.GetParentConnection()->GetDSIConnection()->GetProperty(DSI::DSI_CONN_AUTO_IPD);
        if (nullptr == autoIpd)
        {
            TAVROTHROW(ODBCInternalException(tavro_wstring(L"ObtainCheckingConnAttrFailed")));
        }
        // Only switching on is refused, and only where the data store reports 0; switching off
        // passes.
        if ((0 == autoIpd->GetUInt32Value()) && (1 == WholeValue(in_value)))
        {
            AttributeErrors::Raise(Support::DIAG_OPTL_FEAT_NOT_IMPLD, L"AutoPopIpdNotSupported");
        }
    }

    AutoPtr<AttributeData> value = MakeNewAttrData(in_value, KindForSetting(in_attribute), in_length);
    if (StmtInfo().IsNonDSIAttribute(in_attribute))
    {
        if (!StoreHeldAttribute(in_attribute, std::move(value)))
        {
            // An unsupported cursor type was answered with a warning and the old value stays, so
            // there is no change to report.
            return;
        }
    }
    else
    {
        StoreInDataStore(in_attribute, std::move(value));
    }
    NotifyAttributeChanged(in_attribute, in_value, in_length);
}

void StatementAttributes::CheckSettable(int32_t in_attribute, void* in_value)
{
    // Compares the whole pointer value, as the attribute is a native integer. Missing info about
    // the asynchronous mode counts as no support, and switching off is not checked.
    if ((SQL_ATTR_ASYNC_ENABLE == in_attribute) && (SQL_ASYNC_ENABLE_ON == WholeValue(in_value)))
    {
        const AttributeData* asyncMode = m_statement.GetParentConnection()->GetInfo(SQL_ASYNC_MODE);
        if ((nullptr == asyncMode) || (SQL_AM_NONE == asyncMode->GetUInt32Value()))
        {
            AttributeErrors::Raise(Support::DIAG_OPTL_FEAT_NOT_IMPLD, L"SetAsyncEnabNotSupported");
        }
    }
    if (StmtInfo().IsReadOnlyAttribute(in_attribute))
    {
        // Read-only ids other than the row number are reported as implementation descriptor
        // handles, which have their own diagnostic state. A new read-only attribute of another
        // sort needs its own branch here.
        if (SQL_ATTR_ROW_NUMBER == in_attribute)
        {
            AttributeErrors::Raise(Support::DIAG_INVALID_ATTR_OPT_IDENT, L"CannotSetReadOnlyAttr");
        }
        AttributeErrors::Raise(Support::DIAG_INVALID_USE_OF_AUTO_ALLOC_DSCPTR, L"CannotSetImpDescHandle");
    }
}

// Picks the conversion for the pointer argument from the attribute table, or from the data store
// for a custom property. Unknown ids raise here, before anything is converted or stored.
AttributeType StatementAttributes::KindForSetting(int32_t in_attribute)
{
    if (StmtInfo().IsStatementAttribute(in_attribute))
    {
        return StmtInfo().GetAttributeType(in_attribute);
    }
    DSI::IStatement* dsiStatement = m_statement.GetDSIStatement();
    if (dsiStatement->IsCustomProperty(in_attribute))
    {
        return dsiStatement->GetCustomPropertyType(in_attribute);
    }
    Support::ILogger* log = m_statement.GetLog();
    if ((nullptr != log) && (log->GetLogLevel() > Support::LOG_WARNING))
    {
        log->LogInfo("Tavro::ODBC", "StatementAttributes", "SetAttribute", "Invalid attribute: %d", in_attribute);
    }
    AttributeErrors::RaiseInvalidAttrIdent(in_attribute);
}

// Returns false when the request was answered with a warning and nothing was stored, so that
// SetAttribute skips the notification. Other unsupported values raise.
bool StatementAttributes::StoreHeldAttribute(int32_t in_attribute, AutoPtr<AttributeData> in_value)
{
    if (!IsValueSupported(in_attribute, in_value.Get()))
    {
        if (SQL_ATTR_CURSOR_TYPE == in_attribute)
        {
            AttributeErrors::PostValueChanged(m_warningListener);
            return false;
        }
        AttributeErrors::RaiseInvalidAttrVal();
    }
    // Read before the next line, since Detach empties in_value.
    const bool isAsync = (SQL_ATTR_ASYNC_ENABLE == in_attribute) && (1 == in_value->GetUIntNativeValue());
    m_values.TakeOwnership(in_attribute, in_value.Detach());
    // The statement is told about switching off as well as on, after the new value is in place.
    if (SQL_ATTR_ASYNC_ENABLE == in_attribute)
    {
        m_statement.SetAsyncExecution(isAsync);
    }
    return true;
}

// Hands the value to the data store as given if it can, and otherwise tries a similar one. Errors
// are raised before the property is changed, so a refused value leaves the current setting in
// force.
void StatementAttributes::StoreInDataStore(int32_t in_attribute, AutoPtr<AttributeData> in_value)
{
    DSI::IStatement* dsiStatement = m_statement.GetDSIStatement();
    DSI::DSIStmtPropertyKey key;
    if (!MapToDSIProperty(in_attribute, key))
    {
        dsiStatement->SetCustomProperty(in_attribute, std::move(in_value));
        return;
    }
    if (dsiStatement->IsValueSupported(key, in_value.Get()))
    {
        dsiStatement->SetProperty(key, std::move(in_value));
        return;
    }
    // Only attributes marked as modifiable may be replaced by a similar value; for the others an
    // unsupported value is an error.
    if (!StmtInfo().IsModifiableAttribute(in_attribute))
    {
        AttributeErrors::RaiseInvalidAttrVal();
    }
    // Returns a new value, unlike the connection's counterpart, which changes its argument. Null
    // means that there is nothing close enough.
    AutoPtr<AttributeData> replacement = dsiStatement->GetNewSimilarValue(key, in_value.Get());
    if (replacement.IsNull())
    {
        AttributeErrors::RaiseInvalidAttrVal();
    }
    const AttributeData* current = dsiStatement->GetProperty(key);
    if (nullptr != current)
    {
        // Cloned before SetProperty below, which replaces the property that current points to.
        m_savedSettings.TakeOwnership(in_attribute, current->Clone().Detach());
        // Set once the entry exists. The release store pairs with the acquire load in
        // RevertToSavedSettings, so a thread that sees the flag also sees what was written before
        // it.
        m_hasSavedSettings.store(true, std::memory_order_release);
    }
    AttributeErrors::PostValueChanged(m_warningListener);
    dsiStatement->SetProperty(key, std::move(replacement));
}

void StatementAttributes::AttributeChanged(int32_t in_attribute, void* in_value, int32_t in_length)
{
    // The connection reports every change it accepts, including ones that mean nothing to a
    // statement, such as SQL_ATTR_AUTOCOMMIT, and those are dropped here. Asynchronous mode is
    // left out too, so changing it on the connection does not switch an existing statement.
    if ((SQL_ATTR_ASYNC_ENABLE != in_attribute) &&
        (StmtInfo().IsNonDSIAttribute(in_attribute) || StmtInfo().IsDSIOnlyAttribute(in_attribute)))
    {
        SetAttribute(in_attribute, in_value, in_length);
    }
}

void StatementAttributes::RevertToSavedSettings()
{
    // Nearly every statement has nothing saved. A value another thread saves
    // meanwhile (through a connection attribute) is set after its flag, so
    // skipping the lock here only orders that change after this revert.
    if (!m_hasSavedSettings.load(std::memory_order_acquire))
    {
        return;
    }
    CriticalSectionLock lock(m_criticalSection);
    DSI::IStatement* dsiStatement = m_statement.GetDSIStatement();
    while (!m_savedSettings.empty())
    {
        const int32_t id = m_savedSettings.begin()->first;
        // Detaching takes the entry out of the map, which is what lets the loop end, and makes
        // this function the owner. If a later step throws, the remaining entries stay and the flag
        // is still true, so another call can go on with them.
        AutoPtr<AttributeData> saved(m_savedSettings.Detach(id));
        DSI::DSIStmtPropertyKey key;
        // StoreInDataStore saves values only for mapped ids, so a missing mapping is an internal
        // error.
        if (!MapToDSIProperty(id, key))
        {
            TAVROTHROW(ODBCInternalException(tavro_wstring(L"RevertAttrValueToOrigFailed")));
        }
        dsiStatement->SetProperty(key, std::move(saved));
    }
    // Cleared while the lock is still held. Values are saved under the same lock, so a new entry
    // cannot slip in between the last check of the map and this line.
    m_hasSavedSettings.store(false, std::memory_order_release);
}

// Finds the descriptor now playing the attribute's role and the field to use. The outputs are set
// only if the id is in the table; otherwise this throws, so callers need no check for an unknown
// id.
Descriptor* StatementAttributes::HeaderDescriptor(int32_t in_attribute, int16_t& out_field, bool& out_isInteger)
{
    const HeaderMappingRow* row = AttributeTable::Find(HEADER_MAPPING, in_attribute);
    if (nullptr == row)
    {
        RaiseInternalInvalidAttrIdent(in_attribute);
    }
    out_field = row->m_field;
    out_isInteger = row->m_isInteger;
    switch (row->m_descriptor)
    {
    case ARD:
        return m_statement.GetARD();
    case APD:
        return m_statement.GetAPD();
    case IRD:
        return m_statement.GetIRD();
    case IPD:
    default:
        return m_statement.GetIPD();
    }
}

void StatementAttributes::GetDescHeaderAttr(int32_t in_attribute, void* out_buffer, int32_t* out_stringLength)
{
    int16_t field = 0;
    bool isInteger = false;
    Descriptor* descriptor = HeaderDescriptor(in_attribute, field, isInteger);
    // Pointer fields go straight to the application's buffer, since the stored address is the
    // value it asked for.
    if (!isInteger)
    {
        descriptor->GetHeaderField(field, out_buffer, out_stringLength);
        return;
    }
    // Integer fields are read into a zeroed 8-byte local and written out as a native integer. The
    // application thus gets all 8 bytes, with no leftover contents of its buffer if the field is
    // narrower.
    uint64_t wide = 0;
    descriptor->GetHeaderField(field, &wide, nullptr);
    // No listener and a length of 0 are fine here, because only text uses them.
    Attributes::ExtractAttrData(nullptr, *AttributeData::MakeNewUIntNativeAttributeData(wide), 0, out_buffer,
                                out_stringLength);
}

void StatementAttributes::SetDescHeaderAttr(int32_t in_attribute, void* in_value)
{
    int16_t field = 0;
    bool isInteger = false;
    Descriptor* descriptor = HeaderDescriptor(in_attribute, field, isInteger);
    if (!isInteger)
    {
        descriptor->SetHeaderField(field, in_value);
    }
    else
    {
        // The application passes the number itself, while the descriptor reads integers through an
        // address. An array size of 100 arrives as the pointer value 100, which would be taken for
        // an address if passed on. The copy lasts only for the call.
        uint64_t copy = WholeValue(in_value);
        descriptor->SetHeaderField(field, &copy);
    }
}

// Writes the handle of the descriptor now in use, whether it is the statement's own or one that
// the application attached. A null buffer is allowed and writes nothing.
void StatementAttributes::GetDescHandleAttr(int32_t in_attribute, void* out_buffer)
{
    Descriptor* descriptor = nullptr;
    switch (in_attribute)
    {
    case SQL_ATTR_APP_ROW_DESC:
        descriptor = m_statement.GetARD();
        break;
    case SQL_ATTR_APP_PARAM_DESC:
        descriptor = m_statement.GetAPD();
        break;
    case SQL_ATTR_IMP_ROW_DESC:
        descriptor = m_statement.GetIRD();
        break;
    case SQL_ATTR_IMP_PARAM_DESC:
        descriptor = m_statement.GetIPD();
        break;
    default:
        // Does not return, so descriptor is set whenever the code below runs.
        RaiseInternalInvalidAttrIdent(in_attribute);
    }
    if (nullptr != out_buffer)
    {
        void* handle = descriptor->GetHandle();
        std::memcpy(out_buffer, &handle, sizeof(handle));
    }
}

// Attaches an application descriptor, or goes back to the statement's own. All checks come before
// the two setters at the end, so a refused handle leaves the current descriptor in place.
void StatementAttributes::SetDescHandleAttr(int32_t in_attribute, void* in_value)
{
    const bool isRow = (SQL_ATTR_APP_ROW_DESC == in_attribute);
    // Only the two application descriptors can be assigned; the implementation ones belong to the
    // statement.
    if (!isRow && (SQL_ATTR_APP_PARAM_DESC != in_attribute))
    {
        RaiseInternalInvalidAttrIdent(in_attribute);
    }
    AppDescriptor* descriptor = nullptr;
    if (nullptr == in_value)
    {
        // A null handle detaches the application's descriptor and returns to the one that the
        // statement was created with.
        descriptor = isRow ? m_statement.GetImplicitARD() : m_statement.GetImplicitAPD();
    }
    else
    {
        descriptor = Driver::GetDriver()->GetAppDescriptor(in_value);
        if (nullptr == descriptor)
        {
            // A handle that names no application descriptor must never be
            // taken as one.
            AttributeErrors::RaiseInvalidAttrVal();
        }
        // An explicit descriptor may serve several statements, but only on the connection where it
        // was allocated. An implicit one is accepted only by its own statement and in its original
        // role: a statement's implicit APD cannot become its ARD.
        if (descriptor->IsExplicit())
        {
            if (descriptor->GetParentConnection() != m_statement.GetParentConnection())
            {
                AttributeErrors::Raise(Support::DIAG_INVALID_ATTR_VAL, L"ExplAppDescHandleNotFromSameConn");
            }
        }
        else if (!(isRow ? m_statement.IsOriginalImplicitARD(descriptor)
                         : m_statement.IsOriginalImplicitAPD(descriptor)))
        {
            AttributeErrors::Raise(Support::DIAG_INVALID_USE_OF_AUTO_ALLOC_DSCPTR, L"ImplicitAppDescHandleNotOrig");
        }
    }
    if (isRow)
    {
        // Despite its name, the setter also receives the implicit descriptor, either for a null
        // handle or when the application passes that handle back.
        m_statement.SetARDExplicitDescriptor(descriptor);
    }
    else
    {
        m_statement.SetAPDExplicitDescriptor(descriptor);
    }
}

bool StatementAttributes::IsCustomAttribute(int32_t in_attribute)
{
    CriticalSectionLock lock(m_criticalSection);
    return m_statement.GetDSIStatement()->IsCustomProperty(in_attribute);
}

AttributeType StatementAttributes::GetCustomAttributeType(int32_t in_attribute)
{
    // Refuses an id that is not custom before the data store is asked for its type.
    if (!IsCustomAttribute(in_attribute))
    {
        AttributeErrors::RaiseInvalidAttrIdent(in_attribute);
    }
    return m_statement.GetDSIStatement()->GetCustomPropertyType(in_attribute);
}

} // namespace ODBC
} // namespace Tavro
