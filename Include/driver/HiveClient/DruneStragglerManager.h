// Finds the stragglers among the running result-file downloads of one batch
// (the links of one fetch reply): once a set share of the batch completed,
// the median throughput of the completed downloads is the norm, and a
// running download is a straggler when its elapsed time passes the time the
// norm needs for its size, stretched by a multiplier and extended by a
// padding. One per execution; downloads of the batch call it from their
// threads at once.
//
// Times are milliseconds of DruneDownloadClock's monotonic clock: a download
// that took no measurable time gives no throughput sample rather than an
// infinite one, and no sample is ever NaN.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace Tavro {
namespace Support {
class ILogger;
} // namespace Support

namespace Drune {

class DruneSettings;

class DruneStragglerManager
{
public:
    // Both must outlive the manager.
    DruneStragglerManager(const DruneSettings& in_settings, Support::ILogger& in_logger);
    virtual ~DruneStragglerManager();

    DruneStragglerManager(const DruneStragglerManager&) = delete;
    DruneStragglerManager& operator=(const DruneStragglerManager&) = delete;

    // Starts a new batch: inactive, no samples, no counts.
    void ResetStragglerMitigation();

    // The number of links of the batch; from the fetching thread.
    void SetNumUrlsInBatch(unsigned long long in_numUrls);

    // A download of the batch that began at in_startTimeMs finished
    // successfully with in_numBytes received over the wire.
    void DownloadCompleted(const std::string& in_fileGuid, uint64_t in_startTimeMs, uint64_t in_numBytes);

    // Whether a download that began at in_startTimeMs and expects
    // in_expectedBytes has become a straggler; false while inactive.
    bool CheckIfStraggler(const std::string& in_fileGuid, uint64_t in_startTimeMs, int64_t in_expectedBytes);

    // The steps of DownloadCompleted.
    void TrackThroughput(const std::string& in_fileGuid, uint64_t in_startTimeMs, uint64_t in_numBytes);
    void CalculateStragglerMitigationThreshold();

private:
    static uint64_t ElapsedMs(uint64_t in_startTimeMs);

    // Bytes per second; sorted only while the median is taken.
    std::vector<double> m_throughputs;
    double m_medianThroughput;
    uint64_t m_numDownloadsCompleted;
    std::atomic<uint64_t> m_numUrlsInBatch;
    std::atomic<bool> m_isStragglerMitigationActive;
    // Set before any of the records above changes, cleared by the reset
    // that clears them.
    std::atomic<bool> m_hasRecords{false};
    // Guards m_throughputs and m_medianThroughput. Plain mutexes: none is
    // taken again by its holder, and one is made with every execution.
    std::mutex m_throughputMutex;
    // Guards m_numDownloadsCompleted; taken before the other when both are.
    std::mutex m_downloadCountMutex;
    const DruneSettings& m_settings;
    Support::ILogger& m_logger;
};

} // namespace Drune
} // namespace Tavro
