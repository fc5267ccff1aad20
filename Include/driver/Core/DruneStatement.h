// The product's statement: tied to its connection's settings; records
// whether the application set the query time-out.
#pragma once

#include "DSI/DSIStatement.h"
#include "Support/AutoPtr.h"

#include <atomic>

namespace Tavro {
namespace Drune {

class DruneConnection;
class DruneSettings;
class DruneTemporaryTableManager;
class IDruneHiveClient;

class DruneStatement : public DSI::DSIStatement
{
public:
    // The statement must not outlive in_connection, whose settings it borrows.
    DruneStatement(DruneConnection& in_connection, DruneSettings& in_settings);
    ~DruneStatement() override;

    Support::AutoPtr<DSI::IDataEngine> CreateDataEngine() override;

    // True once the application set the query time-out, whatever the value
    // (0 included): the execution then takes the statement's value rather
    // than the connection's default. Never cleared.
    bool IsQueryTimeoutSet() const { return m_isQueryTimeoutSet; }

    // The query time-out attribute in seconds.
    uint64_t GetQueryTimeout() const;
    // QueryTimeoutOverride, once connected, over the application's.
    uint64_t GetQueryTimeOutInForce() override;

    void SetProperty(DSI::DSIStmtPropertyKey in_key, Support::AutoPtr<Support::AttributeData> in_value) override;

    // SQLCancel from another thread: marks the statement cancelled and ends
    // the server wait its client is in.
    void OnCancel() override;
    void ClearCancel() override;
    // Ends the close's wait on the server; the operation is then closed
    // with the session.
    void InterruptClose() override;

    // The statement's backend client, asked of the connection's client
    // factory on first use and kept; never null. A failed creation leaves
    // none, and the next call tries again.
    IDruneHiveClient* GetClient();

    // The connection's, made there on first use.
    DruneTemporaryTableManager* GetTemporaryTableManager();

    DruneSettings& GetSettings() { return m_settings; }
    DruneConnection& GetDruneConnection() { return m_connection; }

private:
    Support::AutoPtr<IDruneHiveClient> m_client;
    // m_client once made, for a cancelling thread.
    std::atomic<IDruneHiveClient*> m_cancellableClient{nullptr};
    std::atomic<bool> m_isCancelled{false};
    DruneSettings& m_settings;
    DruneConnection& m_connection;
    bool m_isQueryTimeoutSet;
};

} // namespace Drune
} // namespace Tavro
