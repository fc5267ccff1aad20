#pragma once

#include "DSI/DSIStmtPropertyKey.h"
#include "Support/AttributeData.h"
#include "Support/AutoPtr.h"
#include "Support/IWarningListener.h"
#include "Support/SharedObject.h"
#include "Support/tavro_wstring.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace Support {
class ILogger;
class IMessageSource;
} // namespace Support

namespace DSI {

class IBatchResult;
class IConnection;
class IDataEngine;

// A copy of every statement property, owned by the map.
typedef Support::AutoValueMap<DSIStmtPropertyKey, Support::AttributeData> DSIStmtPropertyMap;

// One statement of a connection.
class IStatement
{
public:
    IStatement();
    virtual ~IStatement();

    IStatement(const IStatement&) = delete;
    IStatement& operator=(const IStatement&) = delete;

    virtual Support::SharedPtr<Support::IMessageSource> GetMessageSource() = 0;
    virtual Support::IWarningListener* GetWarningListener() = 0;
    // The listener is not owned.
    virtual void RegisterWarningListener(Support::IWarningListener* in_listener) = 0;
    // Empties the map and fills it with copies of every property.
    virtual void ClonePropertyMap(DSIStmtPropertyMap& out_properties) = 0;
    virtual Support::AutoPtr<IDataEngine> CreateDataEngine() = 0;
    // Runs the statements one after another and reports each one's outcome.
    virtual Support::AutoPtr<IBatchResult> ExecuteBatch(const std::vector<Support::tavro_wstring>& in_statements);
    virtual Support::AttributeData* GetCustomProperty(int32_t in_key) = 0;
    virtual Support::AttributeType GetCustomPropertyType(int32_t in_key) = 0;
    // May be null.
    virtual Support::ILogger* GetLog() = 0;
    // The nearest value the statement accepts instead of the given one, or
    // null; owned by the caller.
    virtual Support::AutoPtr<Support::AttributeData> GetNewSimilarValue(DSIStmtPropertyKey in_key,
                                                                        Support::AttributeData* in_value) = 0;
    virtual IConnection* GetParentConnection() = 0;
    // Stays owned by the statement.
    virtual Support::AttributeData* GetProperty(DSIStmtPropertyKey in_key) = 0;
    // The query time-out, in seconds (0 for none), that bounds the work of
    // each call on the statement: its SQL_ATTR_QUERY_TIMEOUT, unless the
    // driver has a setting that stands over the application's.
    virtual uint64_t GetQueryTimeOutInForce();
    virtual bool IsCustomProperty(int32_t in_key) = 0;
    virtual bool IsValueSupported(DSIStmtPropertyKey in_key, Support::AttributeData* in_value) = 0;
    virtual void NotifyCursorNameChange(const Support::tavro_wstring& in_cursorName) = 0;
    virtual void SetCustomProperty(int32_t in_key, Support::AutoPtr<Support::AttributeData> in_value) = 0;
    virtual void SetProperty(DSIStmtPropertyKey in_key, Support::AutoPtr<Support::AttributeData> in_value) = 0;
    virtual void OnCancel() = 0;
    virtual void ClearCancel() = 0;
    // From another thread, while the statement's cursor closes: ends a wait
    // of the close on the server, leaving the cancel state as it is (a close
    // is no cancelled work). Nothing by default.
    virtual void InterruptClose();

private:
    // The listener a batch puts in place of the statement's own, so that the
    // errors of each statement of the batch become that statement's outcome.
    // Made by the first batch and kept for later ones.
    Support::AutoPtr<Support::IWarningListener> m_batchInterceptor;
};

} // namespace DSI
} // namespace Tavro
