/*
 * Tracks server-side properties whose current value changes how the driver must act. A value is
 * learned in two ways: from a SET statement that ran successfully, bracketed by
 * DruneAutoExecutionEndNotify, or by asking the server while the refresh mark is set. Both go
 * through GetSSPValue and ApplySettingsFromSSPValue. One lock guards the refresh mark; the other
 * is held across a whole execution that sets or depends on the property. Each execution keeps a
 * record per manager, which says whether that second lock must be released at the end.
 */
#include "driver/HiveClient/DruneSSPropertyManager.h"

#include "DruneClientLog.h"
#include "driver/Core/DruneConstants.h"
#include "driver/HiveClient/DruneHS2AutoQueryExecutionContext.h"
#include "driver/HiveClient/DruneTCLIServiceClient.h"
#include "driver/HiveClient/IDruneHiveClient.h"
#include "driver/SQLizer/DruneSQLizer.h"

#include "Support/CriticalSectionLock.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/IMessageSource.h"
#include "Support/NarrowStringUtilities.h"
#include "Support/tavro_wstring.h"

#include <algorithm>

namespace Tavro {
namespace Drune {

namespace {

const char CLASS_NAME[] = "FODruneSSPropertyManager";
const std::string SET_KEYWORD_UCASE = "SET";
const std::string SET_KEYWORD_LCASE = "set";

// Codes 9 to 13 are tab, line feed, vertical tab, form feed and carriage return. The comparison
// does not depend on the locale and is well defined for negative char values.
bool IsBlank(char in_c)
{
    return (9 <= in_c && in_c <= 13) || ' ' == in_c;
}

size_t SkipBlanks(const std::string& in_text, size_t in_at)
{
    while (in_at < in_text.size() && IsBlank(in_text[in_at]))
    {
        ++in_at;
    }
    return in_at;
}

// Whether the text holds the word at in_at, each character in the upper or
// the lower form; moves past it when it does.
bool MatchWord(const std::string& in_text, size_t& io_at, const std::string& in_upper, const std::string& in_lower)
{
    // io_at must not lie beyond the end, or the unsigned subtraction would wrap. On a mismatch
    // io_at is left where it was, which lets GetSSPValue try another word at the same place.
    if (in_text.size() - io_at < in_upper.size())
    {
        return false;
    }
    for (size_t i = 0; i < in_upper.size(); ++i)
    {
        const char c = in_text[io_at + i];
        if (c != in_upper[i] && c != in_lower[i])
        {
            return false;
        }
    }
    io_at += in_upper.size();
    return true;
}

} // namespace

DruneSSPropertyManager::DruneSSPropertyManager(Support::ILogger& in_log, DruneSettings& in_settings,
                                               Support::SharedPtr<Support::IMessageSource> in_messageSource)
    : m_settings(in_settings), m_log(in_log), m_messageSource(in_messageSource), m_isRefreshNeeded(true)
{
}

DruneSSPropertyManager::~DruneSSPropertyManager() = default;

void DruneSSPropertyManager::NotifyOpenSession()
{
    Support::CriticalSectionLock lock(m_criticalSection);
    m_isRefreshNeeded = true;
}

bool DruneSSPropertyManager::IsRefreshNeeded()
{
    Support::CriticalSectionLock lock(m_criticalSection);
    return m_isRefreshNeeded;
}

// Returns the index just after the equals sign of "name=value" or "set name=value", or nothing for
// other text. In "set hive.support.quoted.identifiers=none" the keyword ends at 3, the name runs
// from 4 to 35, the equals sign is at 35 and the result is 36. Blanks after the sign stay in the
// value.
std::optional<size_t> DruneSSPropertyManager::GetSSPValue(const std::string& in_text) const
{
    size_t at = SkipBlanks(in_text, 0);
    if (at >= in_text.size())
    {
        return std::nullopt;
    }
    // The name in both cases, made once: the derived class is complete by
    // the first statement.
    if (!m_areKeyNamesMade.load(std::memory_order_acquire))
    {
        std::call_once(m_keyNamesOnce, [this] {
            m_keyLower = GetLowerCaseSspKeyName();
            m_keyUpper = m_keyLower;
            Support::StrToUpper(m_keyUpper);
            // Stored after both names are written: a thread that reads true with acquire also sees
            // the finished strings and can skip call_once.
            m_areKeyNamesMade.store(true, std::memory_order_release);
        });
    }
    const std::string& lower = m_keyLower;
    const std::string& upper = m_keyUpper;
    if (!MatchWord(in_text, at, upper, lower))
    {
        if (!MatchWord(in_text, at, SET_KEYWORD_UCASE, SET_KEYWORD_LCASE))
        {
            return std::nullopt;
        }
        at = SkipBlanks(in_text, at);
        if (!MatchWord(in_text, at, upper, lower))
        {
            return std::nullopt;
        }
    }
    at = SkipBlanks(in_text, at);
    // Also turns away a longer property name that merely begins with this one, since its next
    // character is not an equals sign.
    if (at >= in_text.size() || '=' != in_text[at])
    {
        return std::nullopt;
    }
    return at + 1;
}

// A true result from HandleExecBegin means the manager has done its own locking and the general
// path is skipped. Otherwise only a statement that sets this property takes the execution lock,
// and NotifyExecEnd gives it back.
void DruneSSPropertyManager::NotifyExecBegin(DruneAutoExecutionEndNotify& io_notify, DruneTCLIServiceClient& in_client)
{
    DruneSSPExecutionRecord& record = io_notify.RecordOf(*this);
    if (HandleExecBegin(io_notify.GetContext(), record, in_client))
    {
        return;
    }
    record.m_sspValue = GetSSPValue(io_notify.GetContext().GetStatement());
    if (record.m_sspValue)
    {
        m_execCriticalSection.Enter();
        // Recorded only once the lock is held, because NotifyExecEnd releases it on the strength
        // of this flag alone.
        record.m_holdsExecLock = true;
    }
}

// Runs from a destructor, hence noexcept and the catch of everything. Outside the early return,
// the lock is released after a success, a failed execution or an exception alike.
void DruneSSPropertyManager::NotifyExecEnd(DruneHS2AutoQueryExecutionContext& in_context,
                                           DruneSSPExecutionRecord& io_record) noexcept
{
    try
    {
        if (HandleExecEnd(in_context, io_record) || !io_record.m_sspValue)
        {
            return;
        }
        if (in_context.m_isExecutionSucceeded)
        {
            // The text that succeeded: a fallback may have replaced the one
            // sent first, and only what ran sets the property.
            const std::string& statement = in_context.GetStatement();
            const std::optional<size_t> value = GetSSPValue(statement);
            if (value)
            {
                {
                    // The statement itself tells the new value, so the server need not be asked.
                    // The inner scope frees this lock before the value is applied.
                    Support::CriticalSectionLock lock(m_criticalSection);
                    m_isRefreshNeeded = false;
                }
                ApplySettingsFromSSPValue(statement.substr(*value));
            }
        }
    }
    catch (...)
    {
        m_log.LogWarning(DRUNE_LOG_NAMESPACE, CLASS_NAME, "NotifyExecEnd",
                         "Could not apply the server side property %s.", GetLowerCaseSspKeyName().c_str());
    }
    io_record.m_sspValue.reset();
    if (io_record.m_holdsExecLock)
    {
        io_record.m_holdsExecLock = false;
        m_execCriticalSection.Leave();
    }
}

// Asks the server only while the mark is set. A failure is logged at debug level and goes no
// further; the mark then stays set, as it does for a reply that is not in the expected form, so
// the next call asks again.
void DruneSSPropertyManager::RefreshSSProperty(IDruneHiveClient& in_client)
{
    // The server's support is fixed per manager: a manager the server cannot
    // answer for skips the lock of the refresh mark.
    if (!IsSspSupportedByServer() || !IsRefreshNeeded())
    {
        return;
    }
    const std::string name = GetLowerCaseSspKeyName();
    try
    {
        const std::string reply = in_client.GetServerSideProperty(name);
        const std::optional<size_t> value = GetSSPValue(reply);
        if (value)
        {
            // Applied before the mark is cleared, so that a throw here leaves the refresh still
            // due.
            ApplySettingsFromSSPValue(reply.substr(*value));
            Support::CriticalSectionLock lock(m_criticalSection);
            m_isRefreshNeeded = false;
        }
    }
    catch (Support::ErrorException& e)
    {
        m_log.LogDebug(DRUNE_LOG_NAMESPACE, CLASS_NAME, "RefreshSSProperty",
                       "Error occured while getting server side property %s: %s", name.c_str(),
                       e.GetMessageText(m_messageSource, "en-US").GetAsUTF8().c_str());
    }
    catch (...)
    {
        m_log.LogDebug(DRUNE_LOG_NAMESPACE, CLASS_NAME, "RefreshSSProperty",
                       "Unknown error occured while getting server side property %s.", name.c_str());
    }
}

bool DruneSSPropertyManager::HandleExecBegin(DruneHS2AutoQueryExecutionContext&, DruneSSPExecutionRecord&,
                                             DruneTCLIServiceClient&)
{
    return false;
}

bool DruneSSPropertyManager::HandleExecEnd(DruneHS2AutoQueryExecutionContext&, DruneSSPExecutionRecord&)
{
    return false;
}

// The quoted-identifier manager.

bool DruneQuotedIDManager::IsQuotedIdentifiersNone()
{
    // Waits for an execution that holds this lock, so the answer is not read while the property is
    // being changed.
    Support::CriticalSectionLock lock(m_execCriticalSection);
    return m_isQuotedIdentifiersNone;
}

std::string DruneQuotedIDManager::GetLowerCaseSspKeyName() const
{
    return "hive.support.quoted.identifiers";
}

void DruneQuotedIDManager::ApplySettingsFromSSPValue(const std::string& in_value)
{
    if (in_value.empty())
    {
        return;
    }
    bool isNone = false;
    const Support::tavro_wstring list(in_value);
    const Support::tavro_wstring comma(",");
    const Support::tavro_wstring none("none");
    int32_t position = 0;
    // Tokenize advances the position and leaves -1 after the last piece. One piece equal to
    // "none", in any letter case and after trimming, is enough: "column, None" gives true,
    // "column" gives false.
    while (-1 != position)
    {
        Support::tavro_wstring piece = list.Tokenize(position, comma);
        piece.Trim();
        isNone = isNone || piece.IsEqual(none, true);
    }
    m_isQuotedIdentifiersNone = isNone;
}

bool DruneQuotedIDManager::HandleExecBegin(DruneHS2AutoQueryExecutionContext& in_context,
                                           DruneSSPExecutionRecord& io_record, DruneTCLIServiceClient& in_client)
{
    if (nullptr == in_context.m_descSchemaName || nullptr == in_context.m_descTableName)
    {
        return false;
    }
    m_execCriticalSection.Enter();
    // Recorded before the steps that follow: if building the statement throws, HandleExecEnd still
    // finds the lock marked as held and releases it.
    io_record.m_holdsExecLock = true;
    RefreshSSProperty(static_cast<IDruneHiveClient&>(in_client));
    // With quoted identifiers set to none, Hive does not read backquotes as identifier quotes, so
    // the names must go out without them. The lock stays held until the end so that this choice
    // still fits when the statement runs.
    const std::string quote = m_isQuotedIdentifiersNone ? std::string() : std::string(1, '`');
    in_context.m_executeReq.statement = DruneSQLizer::GenerateDescStatement(
        *in_context.m_descSchemaName, *in_context.m_descTableName, quote, m_settings);
    return true;
}

bool DruneQuotedIDManager::HandleExecEnd(DruneHS2AutoQueryExecutionContext& in_context,
                                         DruneSSPExecutionRecord& io_record)
{
    if (nullptr == in_context.m_descSchemaName || nullptr == in_context.m_descTableName)
    {
        return false;
    }
    if (io_record.m_holdsExecLock)
    {
        io_record.m_holdsExecLock = false;
        m_execCriticalSection.Leave();
    }
    return true;
}

// The unique-column-name manager.

bool DruneUniqueColumnNameManager::IsUniqueColumnNameEnabled(IDruneHiveClient& in_client)
{
    // One lock spans the refresh and the read, so the answer belongs to the value just learned.
    Support::CriticalSectionLock lock(m_execCriticalSection);
    RefreshSSProperty(in_client);
    return m_isUniqueColumnNameEnabled;
}

std::string DruneUniqueColumnNameManager::GetLowerCaseSspKeyName() const
{
    return "hive.resultset.use.unique.column.names";
}

void DruneUniqueColumnNameManager::ApplySettingsFromSSPValue(const std::string& in_value)
{
    if (!in_value.empty())
    {
        m_isUniqueColumnNameEnabled = "false" != in_value;
    }
}

// The bracket of one execution.

DruneAutoExecutionEndNotify::DruneAutoExecutionEndNotify(DruneHS2AutoQueryExecutionContext& in_context,
                                                         std::vector<DruneSSPropertyManager*>& in_managers)
    : m_context(in_context), m_managers(in_managers)
{
    if (in_managers.size() > INLINE_RECORD_COUNT)
    {
        // Sized once here and not grown later, so references handed out by RecordAt stay valid for
        // the whole execution. Index INLINE_RECORD_COUNT maps to the first entry of this vector.
        m_moreRecords.resize(in_managers.size() - INLINE_RECORD_COUNT);
    }
}

DruneSSPExecutionRecord& DruneAutoExecutionEndNotify::RecordAt(size_t in_index)
{
    return in_index < INLINE_RECORD_COUNT ? m_inlineRecords[in_index] : m_moreRecords[in_index - INLINE_RECORD_COUNT];
}

void DruneAutoExecutionEndNotify::Begin(DruneTCLIServiceClient& in_client)
{
    for (; m_begun < m_managers.size(); ++m_begun)
    {
        m_managers[m_begun]->NotifyExecBegin(*this, in_client);
    }
}

DruneSSPExecutionRecord& DruneAutoExecutionEndNotify::RecordOf(const DruneSSPropertyManager& in_manager)
{
    // The manager must be in the list given to the constructor, as its position there selects its
    // record.
    const auto at = std::find(m_managers.begin(), m_managers.end(), &in_manager);
    return RecordAt(static_cast<size_t>(at - m_managers.begin()));
}

DruneAutoExecutionEndNotify::~DruneAutoExecutionEndNotify()
{
    // Every manager, also one whose begin failed half-way with its lock
    // taken; a manager that recorded nothing does nothing.
    for (size_t i = 0; i < m_managers.size(); ++i)
    {
        m_managers[i]->NotifyExecEnd(m_context, RecordAt(i));
    }
}

} // namespace Drune
} // namespace Tavro
