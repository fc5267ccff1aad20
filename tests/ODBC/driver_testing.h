// What the tests of the driver's life and of environments share: settings in
// a temporary file (UTF-16 wide text, the project's message files), the test
// driver's script reset and its log captured, environment handles allocated
// and freed as the exported functions do it, and diagnostics read back as
// text.
#pragma once

#include "FakeLogger.h"
#include "ODBC/DiagManager.h"
#include "TempDirectory.h"

#include <gtest/gtest.h>

#include <sql.h>

#include <memory>
#include <string>
#include <vector>

namespace FerrowTest {

class DriverTest : public ::testing::Test
{
protected:
    DriverTest();

    void SetUp() override;
    void TearDown() override;

    /// Rewrites the settings file: the usual lines and these.
    void UseSettings(const std::string& in_extraLines);

    /// As SQLAllocHandle does it: the driver created on first use, and taken
    /// back and deleted when its first environment fails.
    static SQLRETURN AllocateEnvironment(void** out_handle);

    /// As SQLFreeHandle does it: a driver handed back is deleted.
    static SQLRETURN FreeEnvironment(void* in_handle);

    /// Whether a driver is alive, as the exported functions record it.
    static bool HasDriver();

    /// "SQLSTATE message" of each record, without the "[Tavro][ODBC] (code) "
    /// the message source puts before each text.
    static std::vector<std::string> Records(Tavro::ODBC::DiagManager& in_diagnostics);

    /// The texts the log got from one place ("namespace|class|function").
    std::vector<std::string> LogTexts(const std::string& in_where, const std::string& in_operation) const;

    FakeLogger m_log;

private:
    std::unique_ptr<TempDirectory> m_directory;
};

} // namespace FerrowTest
