/*
 * Keeps what has been learned about the server's fetch abilities, and builds the error-emulation
 * and cloud-fetch-test settings on the locks passed in. The setters here only turn a flag to false
 * and nothing here turns one back, so a finding about the server stays in force.
 * SetServerNotSupportsFetchPrior and SetServerNotSupportsFetchFirst write under the
 * fetch-capability lock, and their matching getters read under the same one.
 */
#include "driver/Core/DruneSettings.h"

#include "DriverSupport/DSProductHelper.h"
#include "Support/CriticalSection.h"
#include "Support/CriticalSectionLock.h"
#include "Support/ILogger.h"
#include "Support/KeyName.h"
#include "Tools/trace.h"

namespace Tavro {
namespace Drune {

using Support::CriticalSectionLock;

namespace {

const char LOG_NAMESPACE[] = "Tavro::FerrowODBC";

void LogEntrance(Support::ILogger& in_log, const char* in_function)
{
    // The trace line is written whatever the logger's level; only the logger call below depends on
    // it.
    TAVRO_TRACE(4, "DruneSettings::%s: Entering function", in_function);
    if (in_log.GetLogLevel() >= Support::LOG_TRACE)
    {
        in_log.LogFunctionEntrance(LOG_NAMESPACE, "DruneSettings", in_function);
    }
}

} // namespace

// The fetch-capability lock is dereferenced later without a null check, so it must point to a real
// critical section.
DruneSettings::DruneSettings(Support::CriticalSection* in_fetchCapabilityLock,
                             Support::CriticalSection* in_emulationLock,
                             Support::CriticalSection* in_cloudFetchTestLock)
    : m_errorEmulationSettings(in_emulationLock),
      m_cloudFetchTestSettings(in_cloudFetchTestLock),
      m_fetchCapabilityCriticalSection(in_fetchCapabilityLock)
{
    // Left false when the driver-ID file has no usable value.
    DriverSupport::DSProductHelper::GetDriverIDBooleanValue(Support::KeyName("EnableCurlDebugLogging"),
                                                            m_isEnableCurlDebugLogging);
}

void DruneSettings::SetServerNotSupportsFetchPrior(Support::ILogger& in_log)
{
    // Logged before the lock is taken, so that other threads do not wait on the logger.
    LogEntrance(in_log, "SetServerNotSupportsFetchPrior");
    CriticalSectionLock lock(*m_fetchCapabilityCriticalSection);
    m_supportsFetchPrior = false;
}

void DruneSettings::SetServerNotSupportsFetchFirst(Support::ILogger& in_log)
{
    LogEntrance(in_log, "SetServerNotSupportsFetchFirst");
    CriticalSectionLock lock(*m_fetchCapabilityCriticalSection);
    m_supportsFetchFirst = false;
}

void DruneSettings::SetServerReportsIncorrectStartRowOffset(Support::ILogger& in_log)
{
    LogEntrance(in_log, "SetServerReportsIncorrectStartRowOffset");
    CriticalSectionLock lock(*m_fetchCapabilityCriticalSection);
    m_serverReportsCorrectStartRowOffset = false;
}

bool DruneSettings::IsServerSupportsFetchPrior() const
{
    CriticalSectionLock lock(*m_fetchCapabilityCriticalSection);
    return m_supportsFetchPrior;
}

bool DruneSettings::IsServerSupportsFetchFirst() const
{
    CriticalSectionLock lock(*m_fetchCapabilityCriticalSection);
    return m_supportsFetchFirst;
}

bool DruneSettings::IsServerReportsCorrectStartRowOffset() const
{
    return m_serverReportsCorrectStartRowOffset;
}

} // namespace Drune
} // namespace Tavro
