// What the service discovery tests share: the product driver as the DSI
// driver (so that error texts resolve in en-US, as the discovery clients
// collect them), a recording logger and a settings record.
#pragma once

#include "product_driver_testing.h"

#include "driver/Core/DruneSettings.h"

#include "DSI/DSIDriverSingleton.h"
#include "FakeLogger.h"
#include "Support/CriticalSection.h"

#include <unistd.h>

namespace FerrowTest {

class DiscoveryTest : public ProductDriverTest
{
protected:
    DiscoveryTest()
        : m_log(Tavro::Support::LOG_DEBUG),
          m_settings(&m_fetchLock, &m_emulationLock, &m_cloudFetchLock)
    {
        Tavro::DSI::DSIDriverSingleton::SetInstance(&m_driver, static_cast<uint64_t>(getpid()));
    }

    ~DiscoveryTest() override { Tavro::DSI::DSIDriverSingleton::SetInstance(nullptr, 0); }

    // The texts of the records logged so far, one a line.
    std::string LogText(size_t in_from = 0) const
    {
        std::string text;
        const std::vector<FakeLogger::Record>& records = m_log.Records();
        for (size_t i = in_from; i < records.size(); ++i)
        {
            text += records[i].text + "\n";
        }
        return text;
    }

    FakeLogger m_log;
    Tavro::Support::CriticalSection m_fetchLock;
    Tavro::Support::CriticalSection m_emulationLock;
    Tavro::Support::CriticalSection m_cloudFetchLock;
    Tavro::Drune::DruneSettings m_settings;
};

} // namespace FerrowTest
