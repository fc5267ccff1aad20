// The files beside the driver library: the driver-ID file and the
// configuration file found there while its variable is unset. The program
// links the layers into itself, so the directory of "the driver" is the
// program's: the outer test copies the program into a temporary directory,
// puts the files beside the copy and runs the inner test there.
#include "DriverSupport/DSDirectoryUtils.h"
#include "DriverSupport/DSProductHelper.h"

#include "TempDirectory.h"
#include "driver_id_writer.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using Tavro::DriverSupport::DSProductHelper;
using Tavro::Support::tavro_wstring;

namespace {

const char* const INNER_MARKER = "FERROW_TEST_BESIDE_DRIVER";

// Runs the program at in_path with one gtest filter and the marker set;
// answers its exit status.
int RunCopy(const std::string& in_path, const std::string& in_filter)
{
    const pid_t child = fork();
    if (0 == child)
    {
        setenv(INNER_MARKER, "1", 1);
        unsetenv("ACMEDATAFERROWINI");
        const std::string filter = "--gtest_filter=" + in_filter;
        execl(in_path.c_str(), in_path.c_str(), filter.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    EXPECT_EQ(child, waitpid(child, &status, 0));
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(BesideTheDriverTest, TheCopyFindsItsDriverIDAndConfigurationFiles)
{
    FerrowTest::TempDirectory directory("ferrow-beside-");
    const std::string copy = directory / "ds_beside_driver";
    std::filesystem::copy_file("/proc/self/exe", copy);
    std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
    FerrowTest::WriteDriverIDFile(directory / "FerrowODBC.did", "<did><vendor-name>Acme Data</vendor-name></did>");
    FerrowTest::WriteFile(directory / "acme data.ferrowodbc.ini", "[Driver]\nBesideKey=beside the driver\n");
    EXPECT_EQ(0, RunCopy(copy, "BesideTheDriverInner.*"));
    // A filter that selected nothing would exit with 0 too.
    EXPECT_TRUE(std::filesystem::exists(directory / "inner-ran"));
}

TEST(BesideTheDriverInner, FilesBesideTheDriverAreRead)
{
    if (nullptr == std::getenv(INNER_MARKER))
    {
        GTEST_SKIP() << "run by BesideTheDriverTest from a copy of the program";
    }
    const std::string directory = std::filesystem::canonical("/proc/self/exe").parent_path().string();
    EXPECT_EQ(directory + "/", Tavro::DriverSupport::DSDirectoryUtils::GetDirectoryPath().GetAsUTF8());

    DSProductHelper::SetProductInfo(tavro_wstring("FerrowODBC.did"), tavro_wstring("Ferrow"), tavro_wstring("1.0"),
                                    "Ferrow ODBC", L"FERROWINI", L".ferrowodbc.ini", tavro_wstring("Tavro"));
    EXPECT_EQ(directory + "/FerrowODBC.did", DSProductHelper::GetDIDFilePath().GetAsUTF8());
    EXPECT_EQ("Acme Data", DSProductHelper::GetVendorName().GetAsUTF8());
    // Found, not put into the environment, where the host's threads read it.
    EXPECT_EQ(nullptr, std::getenv("ACMEDATAFERROWINI"));
    EXPECT_EQ(directory, DSProductHelper::GetDriverConfigPath().GetAsUTF8());
    EXPECT_EQ("beside the driver", DSProductHelper::GetDriverConfiguration(tavro_wstring("besidekey"),
                                                                           tavro_wstring::CI_BEHAVIOUR_DEFAULT)
                                       .GetAsUTF8());
    if (!::testing::Test::HasFailure())
    {
        FerrowTest::WriteFile(directory + "/inner-ran", "");
    }
}
