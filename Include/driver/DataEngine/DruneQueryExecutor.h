// The executor of one prepared statement: the text it sends to the server.
#pragma once

#include "DSI/DSIResults.h"
#include "DSI/IQueryExecutor.h"

#include <atomic>
#include <string>

namespace Tavro {
namespace Drune {

class DruneCurrentDatabaseManager;
class DruneSettings;
class DruneStatement;

class DruneQueryExecutor : public DSI::IQueryExecutor
{
public:
    // The executor that sends in_sql to the server unchanged.
    DruneQueryExecutor(const std::string& in_sql, DruneStatement& in_statement, DruneSettings& in_settings,
                       DruneCurrentDatabaseManager& in_currentDatabaseManager);
    ~DruneQueryExecutor() override;

    // Read by the execution of the statement; set from another thread.
    void CancelExecute() override;
    void ClearCancel() override;

    // A statement sent as written has no parameters.
    void PopulateParameters(DSI::IParameterManager* in_parameterManager) override;
    void PushParamData(uint64_t in_parameterSet, DSI::IParameterSource* in_source) override;
    void FinalizePushedParamData() override;
    uint16_t GetNumParams() override;

    // The statement's execution on the server comes with the result sets;
    // until then it is refused with HYC00.
    void Execute(Support::IWarningListener* in_warningListener, DSI::IParameterSetIter* in_inputSets,
                 DSI::IParameterSetIter* in_outputSets, DSI::IParameterSetStatusSet* in_statusSet) override;
    DSI::IResults* GetResults() override;
    using DSI::IQueryExecutor::GetResults;

    // The narrow (UTF-8) text that is sent to the server.
    const std::string& GetStatementString() const { return m_sql; }
    bool IsCanceled() const { return m_isCanceled; }

private:
    std::string m_sql;
    DruneStatement& m_statement;
    DruneSettings& m_settings;
    DruneCurrentDatabaseManager& m_currentDatabaseManager;
    DSI::DSIResults m_results;
    std::atomic<bool> m_isCanceled;
};

} // namespace Drune
} // namespace Tavro
