// The base of a driver's statement: the statement property map filled from
// the process-wide defaults, the limits that decide which values a property
// accepts, and the nearest acceptable value offered instead of another.
#pragma once

#include "DSI/DirectPropertyIndex.h"
#include "DSI/IStatement.h"

namespace Tavro {
namespace DSI {

class DSIStatement : public IStatement
{
public:
    /// With in_setDefaults, the statement starts with a copy of every default
    /// property and limit.
    DSIStatement(IConnection* in_parentConnection, bool in_setDefaults = true);
    ~DSIStatement() override;

    Support::SharedPtr<Support::IMessageSource> GetMessageSource() override;
    Support::IWarningListener* GetWarningListener() override;
    void RegisterWarningListener(Support::IWarningListener* in_listener) override;
    void ClonePropertyMap(DSIStmtPropertyMap& out_properties) override;

    /// The base has no custom properties: these raise "CustomPropNotFound"
    /// (HY092); a driver that offers some overrides all four.
    Support::AttributeData* GetCustomProperty(int32_t in_key) override;
    Support::AttributeType GetCustomPropertyType(int32_t in_key) override;
    bool IsCustomProperty(int32_t in_key) override;
    void SetCustomProperty(int32_t in_key, Support::AutoPtr<Support::AttributeData> in_value) override;

    Support::ILogger* GetLog() override;

    /// For a limited property, the limit nearest to an unsupported value; null
    /// when the key has no limits, when it accepts only one value, or when the
    /// value is within the limits.
    Support::AutoPtr<Support::AttributeData> GetNewSimilarValue(DSIStmtPropertyKey in_key,
                                                                Support::AttributeData* in_value) override;

    IConnection* GetParentConnection() override;

    /// Raises "DSIStmtPropNotFound" for a property without a value.
    Support::AttributeData* GetProperty(DSIStmtPropertyKey in_key) override;

    /// DSI_STMT_NOSCAN and DSI_STMT_RETRIEVE_DATA take 0 and 1; a limited
    /// property takes what its limit properties allow (a maximum of 0 means no
    /// upper limit); any other key raises "DSIStmtPropLimitNotFound".
    bool IsValueSupported(DSIStmtPropertyKey in_key, Support::AttributeData* in_value) override;

    void NotifyCursorNameChange(const Support::tavro_wstring& in_cursorName) override;

    /// Stores the value without checking it.
    void SetProperty(DSIStmtPropertyKey in_key, Support::AutoPtr<Support::AttributeData> in_value) override;

    void OnCancel() override;
    void ClearCancel() override;

protected:
    /// Replaces every property by a copy of its default.
    void SetDefaultPropertyValuesAndLimitations();

    DSIStmtPropertyMap m_stmtProperties;
    Support::IWarningListener* m_warningListener;
    IConnection* m_parentConnection;

private:
    /// The stored value of a limit property, or null when it has none.
    Support::AttributeData* FindLimit(DSIStmtPropertyKey in_limitKey);

    /// Stores the value in the map, and beside it when its key is direct.
    void StoreProperty(DSIStmtPropertyKey in_key, Support::AttributeData* in_value);

    /// The properties up to the rowset size are read by every statement (its
    /// time-out, its rowset size among them).
    DirectPropertyIndex<DSIStmtPropertyKey, DSI_STMT_ROWSET_SIZE + 1> m_directProperties;
};

} // namespace DSI
} // namespace Tavro
