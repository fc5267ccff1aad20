// What the result-file tests share: a clock the test moves by hand, and an
// execution context over a settings record of the test's own.
#pragma once

#include "driver/Core/DruneSettings.h"
#include "driver/HiveClient/DruneDownloadClock.h"
#include "driver/HiveClient/DruneHS2AutoQueryExecutionContext.h"

#include "Support/CriticalSection.h"

#include "FakeLogger.h"

#include <atomic>
#include <memory>

namespace FerrowTest {

// Both readings under the test's control; installed for its lifetime.
class ManualDownloadClock : public Tavro::Drune::DruneDownloadClock
{
public:
    ManualDownloadClock() { Replace(this); }
    ~ManualDownloadClock() override { Replace(nullptr); }

    uint64_t EpochMilliseconds() override { return m_epochMs.load(); }
    // Moves on by m_stepMs after each reading.
    uint64_t MonotonicMilliseconds() override { return m_monotonicMs.fetch_add(m_stepMs.load()); }

    std::atomic<uint64_t> m_epochMs{1700000000000ULL};
    std::atomic<uint64_t> m_monotonicMs{1000000};
    std::atomic<uint64_t> m_stepMs{0};
};

// A settings record, a logger and an execution context over them.
struct DownloadExecution
{
    explicit DownloadExecution(Tavro::Support::LogLevel in_level = Tavro::Support::LOG_DEBUG)
        : settings(&lock, &lock, &cloudFetchLock), log(in_level)
    {
    }

    // Made once the test has set the settings it needs.
    Tavro::Drune::DruneHS2AutoQueryExecutionContext& Context()
    {
        if (!context)
        {
            context.reset(new Tavro::Drune::DruneHS2AutoQueryExecutionContext(
                nullptr, settings, "SELECT 1", cancelled, log, nullptr, false, nullptr, nullptr));
        }
        return *context;
    }

    bool Logged(const std::string& in_text) const
    {
        for (const FakeLogger::Record& record : log.Snapshot())
        {
            if (std::string::npos != record.text.find(in_text))
            {
                return true;
            }
        }
        return false;
    }

    Tavro::Support::CriticalSection lock;
    Tavro::Support::CriticalSection cloudFetchLock;
    Tavro::Drune::DruneSettings settings;
    FakeLogger log;
    std::atomic<bool> cancelled{false};
    std::unique_ptr<Tavro::Drune::DruneHS2AutoQueryExecutionContext> context;
};

} // namespace FerrowTest
