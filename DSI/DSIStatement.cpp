#include "DSI/DSIStatement.h"

#include "DSI/DSIException.h"
#include "DSI/DSIStmtProperties.h"
#include "DSI/IConnection.h"
#include "Support/IMessageSource.h"
#include "Support/Tavro.h"

#include <string>

namespace Tavro {
namespace DSI {

using Support::AttributeData;
using Support::AutoPtr;
using Support::tavro_wstring;

namespace {

std::vector<tavro_wstring> KeyAsParameter(int32_t in_key)
{
    return std::vector<tavro_wstring>{tavro_wstring(std::to_string(in_key))};
}

[[noreturn]] void ThrowCustomPropertyNotFound(int32_t in_key)
{
    throw DSIException(Support::DIAG_INVALID_ATTR_OPT_IDENT, tavro_wstring("CustomPropNotFound"),
                       KeyAsParameter(in_key));
}

} // namespace

DSIStatement::DSIStatement(IConnection* in_parentConnection, bool in_setDefaults)
    : m_warningListener(nullptr), m_parentConnection(in_parentConnection)
{
    TAVRO_ASSERT(m_parentConnection);
    if (in_setDefaults)
    {
        SetDefaultPropertyValuesAndLimitations();
    }
}

DSIStatement::~DSIStatement() = default;

void DSIStatement::SetDefaultPropertyValuesAndLimitations()
{
    // The map holds what it has taken so far if a copy fails.
    for (const auto& entry : DSIStmtProperties::GetDefaultStatementProperties())
    {
        StoreProperty(entry.first, entry.second->Clone().Detach());
    }
}

void DSIStatement::StoreProperty(DSIStmtPropertyKey in_key, AttributeData* in_value)
{
    // A failed insertion frees the value and leaves the key as it was.
    m_stmtProperties.TakeOwnership(in_key, in_value);
    m_directProperties.Store(in_key, in_value);
}

Support::SharedPtr<Support::IMessageSource> DSIStatement::GetMessageSource()
{
    return m_parentConnection->GetMessageSource();
}

Support::IWarningListener* DSIStatement::GetWarningListener()
{
    return m_warningListener;
}

void DSIStatement::RegisterWarningListener(Support::IWarningListener* in_listener)
{
    m_warningListener = in_listener;
}

void DSIStatement::ClonePropertyMap(DSIStmtPropertyMap& out_properties)
{
    out_properties.DeleteClear();
    for (const auto& entry : m_stmtProperties)
    {
        out_properties.TakeOwnership(entry.first, entry.second->Clone().Detach());
    }
}

AttributeData* DSIStatement::GetCustomProperty(int32_t in_key)
{
    ThrowCustomPropertyNotFound(in_key);
}

Support::AttributeType DSIStatement::GetCustomPropertyType(int32_t in_key)
{
    return GetCustomProperty(in_key)->GetType();
}

bool DSIStatement::IsCustomProperty(int32_t)
{
    return false;
}

void DSIStatement::SetCustomProperty(int32_t in_key, AutoPtr<AttributeData> in_value)
{
    in_value.Attach(nullptr);
    throw DSIException(Support::DIAG_GENERAL_ERROR, tavro_wstring("CustomPropNotFound"), KeyAsParameter(in_key));
}

Support::ILogger* DSIStatement::GetLog()
{
    return m_parentConnection->GetLog();
}

AttributeData* DSIStatement::FindLimit(DSIStmtPropertyKey in_limitKey)
{
    const auto found = m_stmtProperties.find(in_limitKey);
    return (m_stmtProperties.end() == found) ? nullptr : found->second;
}

AutoPtr<AttributeData> DSIStatement::GetNewSimilarValue(DSIStmtPropertyKey in_key, AttributeData* in_value)
{
    DSIStmtPropertyLimitKeys limitKeys{DSI_STMT_ALL, DSI_STMT_ALL};
    if (!DSIStmtProperties::MapDSIStmtPropKeyToDSIStmtPropLimitations(in_key, limitKeys))
    {
        return AutoPtr<AttributeData>();
    }
    TAVRO_ASSERT(in_value);
    const AttributeData* maxLimit = FindLimit(limitKeys.m_maxLimitKey);
    const AttributeData* minLimit = FindLimit(limitKeys.m_minLimitKey);
    const uint64_t value = in_value->GetUIntNativeValue();
    const uint64_t maximum = maxLimit ? maxLimit->GetUIntNativeValue() : 0;

    if ((0 != maximum) && minLimit && (maximum == minLimit->GetUIntNativeValue()))
    {
        return AutoPtr<AttributeData>();
    }
    if ((0 != maximum) && (maximum < value))
    {
        return maxLimit->Clone();
    }
    if (minLimit && (minLimit->GetUIntNativeValue() > value))
    {
        return minLimit->Clone();
    }
    return AutoPtr<AttributeData>();
}

IConnection* DSIStatement::GetParentConnection()
{
    return m_parentConnection;
}

AttributeData* DSIStatement::GetProperty(DSIStmtPropertyKey in_key)
{
    if (AttributeData* const direct = m_directProperties.Find(in_key))
    {
        return direct;
    }
    const auto found = m_stmtProperties.find(in_key);
    if (m_stmtProperties.end() == found)
    {
        throw DSIException(Support::DIAG_GENERAL_ERROR, tavro_wstring("DSIStmtPropNotFound"), KeyAsParameter(in_key));
    }
    return found->second;
}

bool DSIStatement::IsValueSupported(DSIStmtPropertyKey in_key, AttributeData* in_value)
{
    TAVRO_ASSERT(in_value);
    const uint64_t value = in_value->GetUIntNativeValue();
    if ((DSI_STMT_NOSCAN == in_key) || (DSI_STMT_RETRIEVE_DATA == in_key))
    {
        return value <= 1;
    }

    DSIStmtPropertyLimitKeys limitKeys{DSI_STMT_ALL, DSI_STMT_ALL};
    if (!DSIStmtProperties::MapDSIStmtPropKeyToDSIStmtPropLimitations(in_key, limitKeys))
    {
        throw DSIException(Support::DIAG_GENERAL_ERROR, tavro_wstring("DSIStmtPropLimitNotFound"),
                           KeyAsParameter(in_key));
    }
    const AttributeData* maxLimit = FindLimit(limitKeys.m_maxLimitKey);
    const AttributeData* minLimit = FindLimit(limitKeys.m_minLimitKey);
    const uint64_t maximum = maxLimit ? maxLimit->GetUIntNativeValue() : 0;

    if ((0 != maximum) && minLimit && (maximum == minLimit->GetUIntNativeValue()))
    {
        return value == maximum;
    }
    if ((0 != maximum) && (maximum < value))
    {
        return false;
    }
    return !(minLimit && (minLimit->GetUIntNativeValue() > value));
}

void DSIStatement::NotifyCursorNameChange(const tavro_wstring&) {}

void DSIStatement::SetProperty(DSIStmtPropertyKey in_key, AutoPtr<AttributeData> in_value)
{
    TAVRO_ASSERT(!in_value.IsNull());
    StoreProperty(in_key, in_value.Detach());
}

void DSIStatement::OnCancel() {}

void DSIStatement::ClearCancel() {}

} // namespace DSI
} // namespace Tavro
