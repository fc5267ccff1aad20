// A driver manager linked into the application shows in the main program's
// symbols: this program exports iODBC's marker, as a program with iODBC
// linked statically would.
#include "Support/DMCharacteristics.h"

#include "dm_fake_library.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

extern "C" {
extern const char* iodbc_version;
}
__attribute__((visibility("default"))) const char* iodbc_version = "3.52.16-static";

using namespace Tavro::Support;

TEST(DMCharacteristicsMainProgramTest, MarkerInTheMainProgramIsFoundWithoutAStackWalk)
{
    // A driver manager with other markers on the stack: the stack walk would
    // find it, but the main program is asked first.
    const FerrowTest::FakeDMLibrary onTheStack(FERROW_FAKEDM_STACK);
    std::string name;
    std::string version;
    std::vector<std::string> libs;
    EncodingType encoding = ENC_INVALID;
    onTheStack.CallThrough("fake_dm_helper", [&] {
        const DMCharacteristics dm;
        name = dm.GetDriverManagerName();
        version = dm.GetDriverManagerVersion();
        libs = dm.GetODBCInstLibs();
        encoding = dm.GetEncoding();
    });
    EXPECT_EQ("iODBC", name);
    EXPECT_EQ("3.52.16-static", version);
    EXPECT_EQ(std::vector<std::string>{"libiodbcinst.so.2"}, libs);
    EXPECT_EQ(ENC_UTF_32LE, encoding);
}
