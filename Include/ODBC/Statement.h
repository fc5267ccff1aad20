// The object behind an ODBC statement handle: its data-store statement, its
// diagnostics, its attribute store and its four descriptors, and what the
// connection asks of it (its cursor, its cursor name, the end of a
// transaction). Execution and the statement states come with the statement
// layer; until then a statement answers execution with HYC00.
#pragma once

#include "ODBC/CatalogFunctionId.h"
#include "ODBC/DiagManager.h"
#include "ODBC/ODBCTaskContainer.h"
#include "Support/AutoPtr.h"
#include "Support/IMessageSource.h"
#include "Support/SharedObject.h"
#include "Support/Variant.h"
#include "Support/tavro_wstring.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace Tavro {
namespace Support {
class ILogger;
} // namespace Support

namespace DSI {
class IStatement;
} // namespace DSI

namespace ODBC {

class AppDescriptor;
class Connection;
class Descriptor;
class StatementAttributes;

class Statement : public ODBCTaskContainer
{
public:
    /// A statement of the connection under the handle (drawn by the caller):
    /// makes the data-store statement, draws and registers the handles of its
    /// four descriptors, and takes the connection's asynchronous mode.
    Statement(void* in_handle, Connection* in_connection);

    /// Removes a task still held, then gives back its own handle (which it
    /// owns from construction on, registered or not) and its descriptors'.
    ~Statement() override;

    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void* GetHandle() const { return m_handle; }
    Connection* GetParentConnection() const { return m_connection; }
    DSI::IStatement* GetDSIStatement() const { return m_dsiStatement.Get(); }
    DiagManager& GetDiagManager() { return m_diagManager; }
    Support::ILogger* GetLog() const { return m_log; }
    StatementAttributes* GetAttributes() const { return m_attributes.Get(); }

    // The cursor. The execution layer opens it when a result set arrives;
    // closing it tells the connection and restores substituted attributes.
    bool HasCursor();
    void OpenCursor();
    int16_t SQLCloseCursor();

    const Support::tavro_wstring& GetCursorName() const { return m_cursorName; }
    void SetCursorName(const Support::tavro_wstring& in_name);

    int16_t SQLSetStmtAttrW(int32_t in_attribute, void* in_value, int32_t in_length);

    /// The connection's transaction ended: a cursor is closed unless the data
    /// source preserves cursors across that completion.
    void EndTransaction(int16_t in_completionType, bool in_flag);

    int16_t SQLExecute();
    int16_t SQLExecDirectW(void* in_text, int32_t in_length);
    int16_t ExecuteCatalogFunction(CatalogFunctionId in_function, const std::vector<Support::Variant>& in_arguments);

    /// The asynchronous-execution switch of the task container, set under
    /// the object lock.
    void SetAsyncExecution(bool in_isEnabled);

    // Descriptors.
    AppDescriptor* GetARD() const { return m_currentARD; }
    AppDescriptor* GetAPD() const { return m_currentAPD; }
    Descriptor* GetIRD() const { return m_ird.Get(); }
    Descriptor* GetIPD() const { return m_ipd.Get(); }
    AppDescriptor* GetImplicitARD() const { return m_implicitARD.Get(); }
    AppDescriptor* GetImplicitAPD() const { return m_implicitAPD.Get(); }
    void SetARDExplicitDescriptor(AppDescriptor* in_descriptor);
    void SetAPDExplicitDescriptor(AppDescriptor* in_descriptor);
    bool IsOriginalImplicitARD(AppDescriptor* in_descriptor) const { return in_descriptor == m_implicitARD.Get(); }
    bool IsOriginalImplicitAPD(AppDescriptor* in_descriptor) const { return in_descriptor == m_implicitAPD.Get(); }

protected:
    void OnTaskStarted() override;
    void OnTaskFinished() override;

private:
    /// Runs an operation in the statement's entry frame: diagnostics cleared
    /// first, failures posted, the return code from what was posted.
    template <class Operation>
    int16_t RunInEntryFrame(const char* in_function, Operation in_operation);

    void CloseCursor();

    void* m_handle;
    Connection* m_connection;
    Support::AutoPtr<DSI::IStatement> m_dsiStatement;
    Support::SharedPtr<Support::IMessageSource> m_messageSource;
    DiagManager m_diagManager;
    Support::ILogger* m_log;
    Support::AutoPtr<AppDescriptor> m_implicitARD;
    Support::AutoPtr<AppDescriptor> m_implicitAPD;
    Support::AutoPtr<Descriptor> m_ird;
    Support::AutoPtr<Descriptor> m_ipd;
    AppDescriptor* m_currentARD;
    AppDescriptor* m_currentAPD;
    Support::AutoPtr<StatementAttributes> m_attributes;
    Support::tavro_wstring m_cursorName;
    std::atomic<bool> m_hasCursor;
};

} // namespace ODBC
} // namespace Tavro
