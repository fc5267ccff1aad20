/*
 * Tells whether a running download is unusually slow, measured against the median throughput of
 * those already completed. Each completion records a throughput, and once a large enough share of
 * the batch is done, mitigation turns active and the median is worked out anew with every further
 * completion. CheckIfStraggler compares a download's elapsed time with a threshold drawn from that
 * median and only returns a verdict. The throughputs and the median share one mutex and the
 * completion count has another; where both are held, the count's is taken first.
 */
#include "driver/HiveClient/DruneStragglerManager.h"

#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneSettings.h"
#include "driver/HiveClient/DruneDownloadClock.h"

#include "DriverSupport/DSLogLines.h"

#include <algorithm>

namespace Tavro {
namespace Drune {

using DriverSupport::DSLogLines;

namespace {

const char* const STRAGGLER_LOG_CLASS = "FODruneStragglerManager";

DSLogLines Lines(Support::ILogger& in_log, const char* in_function)
{
    return DSLogLines(&in_log, STRAGGLER_LOG_CLASS, in_function, DRUNE_LOG_NAMESPACE);
}

} // namespace

DruneStragglerManager::DruneStragglerManager(const DruneSettings& in_settings, Support::ILogger& in_logger)
    : m_medianThroughput(0),
      m_numDownloadsCompleted(0),
      m_numUrlsInBatch(0),
      m_isStragglerMitigationActive(false),
      m_settings(in_settings),
      m_logger(in_logger)
{
    Lines(m_logger, "DruneStragglerManager").Entrance();
}

DruneStragglerManager::~DruneStragglerManager()
{
    Lines(m_logger, "~FODruneStragglerManager").Entrance();
}

// The start time must come from the same monotonic clock. A start at or after the present gives 0,
// where the unsigned subtraction would wrap.
uint64_t DruneStragglerManager::ElapsedMs(uint64_t in_startTimeMs)
{
    const uint64_t now = DruneDownloadClock::Get().MonotonicMilliseconds();
    return (now > in_startTimeMs) ? now - in_startTimeMs : 0;
}

void DruneStragglerManager::ResetStragglerMitigation()
{
    Lines(m_logger, "ResetStragglerMitigation").Entrance();
    // Cleared ahead of the early return, so CheckIfStraggler answers false until enough downloads
    // of the next batch complete.
    m_isStragglerMitigationActive = false;
    // Reset before every page: a result read without downloads recorded
    // nothing, and takes no lock.
    if (!m_hasRecords.exchange(false))
    {
        return;
    }
    {
        // This lock is released before the throughput lock is taken, so the two resets are
        // separate steps.
        const std::lock_guard<std::mutex> lock(m_downloadCountMutex);
        m_numUrlsInBatch = 0;
        m_numDownloadsCompleted = 0;
    }
    const std::lock_guard<std::mutex> lock(m_throughputMutex);
    m_throughputs.clear();
    m_medianThroughput = 0;
}

void DruneStragglerManager::SetNumUrlsInBatch(unsigned long long in_numUrls)
{
    Lines(m_logger, "SetNumUrlsInBatch").Entrance();
    m_hasRecords = true;
    m_numUrlsInBatch = in_numUrls;
}

void DruneStragglerManager::TrackThroughput(const std::string& in_fileGuid, uint64_t in_startTimeMs,
                                            uint64_t in_numBytes)
{
    DSLogLines lines = Lines(m_logger, "TrackThroughput");
    lines.Entrance();
    const uint64_t elapsed = ElapsedMs(in_startTimeMs);
    if (0 == elapsed)
    {
        // No measurable time: the throughput is unknown, not infinite.
        lines.Debug("%sCalculated elapsed 0 milliseconds; no throughput recorded.", in_fileGuid.c_str());
        return;
    }
    // Bytes per second: 10,000,000 bytes in 2000 ms give 5,000,000. The product is formed in
    // double, so a large byte count cannot overflow.
    const double throughput = static_cast<double>(in_numBytes) * 1000.0 / static_cast<double>(elapsed);
    lines.Debug("%sCalculated elapsed %llu milliseconds and throughput: %lf", in_fileGuid.c_str(),
                static_cast<unsigned long long>(elapsed), throughput);
    m_hasRecords = true;
    const std::lock_guard<std::mutex> lock(m_throughputMutex);
    m_throughputs.push_back(throughput);
}

void DruneStragglerManager::DownloadCompleted(const std::string& in_fileGuid, uint64_t in_startTimeMs,
                                              uint64_t in_numBytes)
{
    DSLogLines lines = Lines(m_logger, "DownloadCompleted");
    lines.Entrance();
    TrackThroughput(in_fileGuid, in_startTimeMs, in_numBytes);
    // Set here as well, because TrackThroughput returns early when no time was measured, and the
    // count below still has to be cleared by the next reset.
    m_hasRecords = true;
    const std::lock_guard<std::mutex> lock(m_downloadCountMutex);
    ++m_numDownloadsCompleted;
    if (!m_isStragglerMitigationActive)
    {
        const uint64_t urls = m_numUrlsInBatch;
        // An unknown batch size counts as reached, as an infinite share would.
        const double share =
            (0 == urls) ? 1.0 : static_cast<double>(m_numDownloadsCompleted) / static_cast<double>(urls);
        lines.Debug("%sPercentage downloads completed: %lf", in_fileGuid.c_str(), share);
        // With 4 URLs and a quantile of 0.5, the first completion (0.25) returns here and the
        // second (0.5) activates mitigation. It then stays active until the reset, and later
        // completions skip this test.
        if ((0 != urls) && (share < m_settings.m_stragglerDownloadQuantile))
        {
            return;
        }
        m_isStragglerMitigationActive = true;
    }
    // Runs with the count lock still held and takes the throughput lock inside it; taking them the
    // other way round elsewhere could deadlock.
    CalculateStragglerMitigationThreshold();
}

void DruneStragglerManager::CalculateStragglerMitigationThreshold()
{
    DSLogLines lines = Lines(m_logger, "CalculateStragglerMitigationThreshold");
    lines.Entrance();
    const std::lock_guard<std::mutex> lock(m_throughputMutex);
    // Sorts the stored list itself, so arrival order is lost. Of 2, 4, 6 and 100 the median is 5,
    // which the one very fast download hardly moves.
    std::sort(m_throughputs.begin(), m_throughputs.end());
    const size_t count = m_throughputs.size();
    if (0 == count)
    {
        m_medianThroughput = 0;
    }
    else if (1 == count % 2)
    {
        m_medianThroughput = m_throughputs[count / 2];
    }
    else
    {
        m_medianThroughput = (m_throughputs[count / 2 - 1] + m_throughputs[count / 2]) / 2.0;
    }
    lines.Debug("Calculated median throughput: %lf", m_medianThroughput);
}

bool DruneStragglerManager::CheckIfStraggler(const std::string& in_fileGuid, uint64_t in_startTimeMs,
                                             int64_t in_expectedBytes)
{
    if (!m_isStragglerMitigationActive)
    {
        return false;
    }
    DSLogLines lines = Lines(m_logger, "CheckIfStraggler");
    const std::lock_guard<std::mutex> lock(m_throughputMutex);
    // Also keeps the division below from a zero divisor.
    if (m_medianThroughput <= 0)
    {
        // Only downloads too quick to time completed: no norm yet.
        return false;
    }
    const double elapsedSeconds = static_cast<double>(ElapsedMs(in_startTimeMs)) / 1000.0;
    const double expectedBytes = (in_expectedBytes > 0) ? static_cast<double>(in_expectedBytes) : 0.0;
    // The padding is in seconds. At a median of 5,000,000 bytes per second, 20,000,000 expected
    // bytes, a multiplier of 1.5 and a padding of 5, the threshold is 5 + 4 * 1.5 = 11 seconds,
    // and exactly 11 is not yet a straggler. With no expected size the padding alone decides.
    const double threshold = static_cast<double>(m_settings.m_stragglerDownloadPadding) +
                             (expectedBytes / m_medianThroughput) * m_settings.m_stragglerDownloadMultiplier;
    lines.Debug("%sStraggler Threshold: %lf and Elapsed Time: %.3lf", in_fileGuid.c_str(), threshold, elapsedSeconds);
    return elapsedSeconds > threshold;
}

} // namespace Drune
} // namespace Tavro
