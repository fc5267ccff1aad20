// What the tests of the product's driver objects share: a configuration
// file naming the message files and the log directory, recorded through the
// product identity, and one driver with an environment.
#pragma once

#include "driver/Core/DruneDriver.h"
#include "driver/Utils/DruneUtils.h"

#include "DSI/IEnvironment.h"
#include "Support/TavroSettingReader.h"
#include "Support/tavro_wstring.h"

#include "TempDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace FerrowTest {

// What the DSI start-up does before it asks for the driver: the settings
// reader on its default file and section.
inline void StartSettingsReader()
{
    Tavro::Support::TavroSettingReader::InitializeInstance(Tavro::Support::tavro_wstring("tavro.ini"),
                                                          Tavro::Support::tavro_wstring("TAVROINI"),
                                                          Tavro::Support::tavro_wstring("Driver"));
}

// The product's configuration file, in force before the first driver is
// made; in_extra is appended to its [Driver] section.
class ProductConfiguration : public ::testing::Environment
{
public:
    explicit ProductConfiguration(std::string in_extra = std::string()) : m_extra(std::move(in_extra)) {}

    void SetUp() override
    {
        m_directory.reset(new TempDirectory("ferrow-product-"));
        // The driver-wide settings are read from the file of the configuration
        // name in the variable's directory.
        const std::string path = *m_directory / "tavro.ferrowodbc.ini";
        std::ofstream(path) << "[Driver]\nERRORMESSAGESPATH=" << FERROW_ERROR_MESSAGES_DIR << "\nLogPath="
                            << m_directory->Path() << "/\n"
                            << m_extra;
        setenv("TAVROFERROWINI", path.c_str(), 1);
        StartSettingsReader();
        Tavro::Drune::DruneUtils::SetProductInfo();
    }

    void TearDown() override
    {
        unsetenv("TAVROFERROWINI");
        m_directory.reset();
    }

private:
    std::string m_extra;
    std::unique_ptr<TempDirectory> m_directory;
};

class ProductDriverTest : public ::testing::Test
{
protected:
    ProductDriverTest()
        : m_driver(Tavro::Support::tavro_wstring("Tavro"), Tavro::Support::tavro_wstring("Tavro Ferrow ODBC Driver")),
          m_environment(m_driver.CreateEnvironment())
    {
    }

    Tavro::Drune::DruneDriver m_driver;
    Tavro::Support::AutoPtr<Tavro::DSI::IEnvironment> m_environment;
};

} // namespace FerrowTest
