// The managers of server-side session properties that change how the driver
// itself behaves. Each follows one property for its connection: it notices a
// statement that assigns the property (SET name=value, or the server's
// "name=value" reply), applies the value once the statement succeeded, and
// offers the value to the driver's readers. The client brackets every
// execution with NotifyExecBegin and, through DruneAutoExecutionEndNotify,
// NotifyExecEnd; the session manager calls NotifyOpenSession on each new
// session.
//
// Statements of one connection may run on several threads. An execution
// that sets a manager's property holds the manager's exec lock from its
// begin to its end, so that such executions run one after the other and a
// reader waits for the value. What an execution recorded (the value's
// position, whether it holds the lock) lives with that execution in its
// DruneAutoExecutionEndNotify, so an execution that does not set the
// property never applies or releases another's.
#pragma once

#include "Support/CriticalSection.h"
#include "Support/SharedObject.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Tavro {
namespace Support {
class ILogger;
class IMessageSource;
} // namespace Support

namespace Drune {

class DruneAutoExecutionEndNotify;
class DruneHS2AutoQueryExecutionContext;
class DruneSettings;
class DruneTCLIServiceClient;
class IDruneHiveClient;

// What one execution did with one manager.
struct DruneSSPExecutionRecord
{
    // Where the property's new value begins in the statement text; none when
    // the statement does not set it.
    std::optional<size_t> m_sspValue;
    // The execution holds the manager's exec lock.
    bool m_holdsExecLock = false;
};

class DruneSSPropertyManager
{
public:
    DruneSSPropertyManager(Support::ILogger& in_log, DruneSettings& in_settings,
                           Support::SharedPtr<Support::IMessageSource> in_messageSource);
    virtual ~DruneSSPropertyManager();

    DruneSSPropertyManager(const DruneSSPropertyManager&) = delete;
    DruneSSPropertyManager& operator=(const DruneSSPropertyManager&) = delete;

    // A new session starts with the server's defaults: the value known to
    // the driver may be stale.
    void NotifyOpenSession();

    // Before the statement is sent.
    void NotifyExecBegin(DruneAutoExecutionEndNotify& io_notify, DruneTCLIServiceClient& in_client);

    // After the statement finished or failed: applies the value of a
    // successful statement that set the property, then releases the lock
    // the execution took. Never throws.
    void NotifyExecEnd(DruneHS2AutoQueryExecutionContext& in_context, DruneSSPExecutionRecord& io_record) noexcept;

    // The position just after the "=" of a text that assigns this manager's
    // property, with or without SET in front; none otherwise.
    std::optional<size_t> GetSSPValue(const std::string& in_text) const;

    // Asks the server for the value when it may differ and the server can
    // tell; failures are logged and swallowed.
    void RefreshSSProperty(IDruneHiveClient& in_client);

    bool IsRefreshNeeded();

protected:
    virtual std::string GetLowerCaseSspKeyName() const = 0;
    virtual void ApplySettingsFromSSPValue(const std::string& in_value) = 0;
    // True when the manager handles the execution itself.
    virtual bool HandleExecBegin(DruneHS2AutoQueryExecutionContext& in_context, DruneSSPExecutionRecord& io_record,
                                 DruneTCLIServiceClient& in_client);
    virtual bool HandleExecEnd(DruneHS2AutoQueryExecutionContext& in_context, DruneSSPExecutionRecord& io_record);
    virtual bool IsSspSupportedByServer() const = 0;

    // Guards m_isRefreshNeeded.
    Support::CriticalSection m_criticalSection;
    // Held by an execution that sets the property and by the readers.
    Support::CriticalSection m_execCriticalSection;
    DruneSettings& m_settings;
    Support::ILogger& m_log;
    Support::SharedPtr<Support::IMessageSource> m_messageSource;
    bool m_isRefreshNeeded;

private:
    // The property's name in lower and upper case, for the statement parser.
    mutable std::once_flag m_keyNamesOnce;
    // Set once the names are made: the statements after the first read them
    // without the once-call, which costs a thread-local set-up each time.
    mutable std::atomic<bool> m_areKeyNamesMade{false};
    mutable std::string m_keyLower;
    mutable std::string m_keyUpper;
};

// "hive.support.quoted.identifiers": whether the DESC statements the driver
// generates quote names with backquotes.
class DruneQuotedIDManager : public DruneSSPropertyManager
{
public:
    using DruneSSPropertyManager::DruneSSPropertyManager;

    bool IsQuotedIdentifiersNone();

protected:
    std::string GetLowerCaseSspKeyName() const override;
    void ApplySettingsFromSSPValue(const std::string& in_value) override;
    // A DESC execution: its text is generated now, under the exec lock, so
    // that an earlier SET of the property has finished.
    bool HandleExecBegin(DruneHS2AutoQueryExecutionContext& in_context, DruneSSPExecutionRecord& io_record,
                         DruneTCLIServiceClient& in_client) override;
    bool HandleExecEnd(DruneHS2AutoQueryExecutionContext& in_context, DruneSSPExecutionRecord& io_record) override;
    bool IsSspSupportedByServer() const override { return false; }

private:
    bool m_isQuotedIdentifiersNone = false;
};

// "hive.resultset.use.unique.column.names": whether result column names
// are qualified by their table.
class DruneUniqueColumnNameManager : public DruneSSPropertyManager
{
public:
    using DruneSSPropertyManager::DruneSSPropertyManager;

    // Waits while a statement setting the property runs on another thread.
    bool IsUniqueColumnNameEnabled(IDruneHiveClient& in_client);

protected:
    std::string GetLowerCaseSspKeyName() const override;
    void ApplySettingsFromSSPValue(const std::string& in_value) override;
    bool IsSspSupportedByServer() const override { return false; }

private:
    bool m_isUniqueColumnNameEnabled = false;
};

// The scope of one execution's bracket: NotifyExecBegin on every manager in
// order when the execution starts (Begin), NotifyExecEnd on every one when
// the scope ends, normally or by an exception.
class DruneAutoExecutionEndNotify
{
public:
    DruneAutoExecutionEndNotify(DruneHS2AutoQueryExecutionContext& in_context,
                                std::vector<DruneSSPropertyManager*>& in_managers);
    ~DruneAutoExecutionEndNotify();

    DruneAutoExecutionEndNotify(const DruneAutoExecutionEndNotify&) = delete;
    DruneAutoExecutionEndNotify& operator=(const DruneAutoExecutionEndNotify&) = delete;

    void Begin(DruneTCLIServiceClient& in_client);

    DruneHS2AutoQueryExecutionContext& GetContext() { return m_context; }
    // The record of this execution with in_manager.
    DruneSSPExecutionRecord& RecordOf(const DruneSSPropertyManager& in_manager);

private:
    // The record of the manager at in_index in m_managers.
    DruneSSPExecutionRecord& RecordAt(size_t in_index);

    // A connection has two managers: their records live in the bracket,
    // which every execution builds, and only more of them take the heap.
    static constexpr size_t INLINE_RECORD_COUNT = 2;

    DruneHS2AutoQueryExecutionContext& m_context;
    std::vector<DruneSSPropertyManager*>& m_managers;
    std::array<DruneSSPExecutionRecord, INLINE_RECORD_COUNT> m_inlineRecords;
    std::vector<DruneSSPExecutionRecord> m_moreRecords;
    // How many managers were told of the begin.
    size_t m_begun = 0;
};

} // namespace Drune
} // namespace Tavro
