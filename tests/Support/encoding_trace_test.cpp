// The trace lines of the encoding-name lookups. Runs in its own process with
// HK7FZ pointing the trace at a file (see encoding.cmake).
#include "Support/Exceptions/ErrorException.h"
#include "Support/ICU/ICUUtils.h"

#include "TraceFileTesting.h"

#include <gtest/gtest.h>

#include <unicode/ucnv.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

using namespace Tavro::Support;

namespace
{

using FerrowTest::CountOf;

} // namespace

TEST(EncodingTrace, AliasScanTracesEachMissAndTheHit)
{
    const std::string path = FerrowTest::TraceFilePath();
    ASSERT_FALSE(path.empty()) << "run with HK7FZ=<level>f:<file>";

    // Which of ICU's aliases is the first key decides how many misses there are.
    const char* name = "csShiftJIS";
    UErrorCode status = U_ZERO_ERROR;
    const uint16_t aliasCount = ucnv_countAliases(name, &status);
    uint16_t hit = 0;
    std::string hitAlias;
    for (; hit < aliasCount; ++hit)
    {
        status = U_ZERO_ERROR;
        hitAlias = ucnv_getAlias(name, hit, &status);
        if (ICUUtils::s_encodingNameToEnumMap.count([&] {
                std::string upper = hitAlias;
                for (char& c : upper)
                {
                    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                }
                return upper;
            }()))
        {
            break;
        }
    }
    ASSERT_LT(hit, aliasCount);

    const long before = FerrowTest::FileSize(path);
    const EncodingType found = ICUUtils::GetEncodingEnum(name);
    const std::string trace = FerrowTest::ReadFileFrom(path, before);

    EXPECT_EQ(1u + hit, CountOf(trace, "Invalid converter name: ")) << trace;
    // The direct miss comes first (the name may come again among the aliases).
    EXPECT_EQ(trace.find("Invalid converter name: "), trace.find("Invalid converter name: csShiftJIS")) << trace;
    EXPECT_EQ(1u, CountOf(trace, "Found alias \"" + hitAlias + "\"/" + ICUUtils::GetEncoding(found))) << trace;
}

TEST(EncodingTrace, UnknownNameTracesTheRaise)
{
    const std::string path = FerrowTest::TraceFilePath();
    ASSERT_FALSE(path.empty());
    const long before = FerrowTest::FileSize(path);
    EXPECT_THROW(ICUUtils::GetEncodingEnum("no-such-encoding"), ErrorException);
    const std::string trace = FerrowTest::ReadFileFrom(path, before);
    EXPECT_EQ(1u, CountOf(trace, "Invalid converter name: no-such-encoding")) << trace;
    EXPECT_EQ(1u, CountOf(trace, "Throwing: ")) << trace;
    EXPECT_NE(std::string::npos, trace.find("EncodingNotRecog")) << trace;
}

TEST(EncodingTrace, DirectHitsTraceNothing)
{
    const std::string path = FerrowTest::TraceFilePath();
    ASSERT_FALSE(path.empty());
    const long before = FerrowTest::FileSize(path);
    EXPECT_EQ(ENC_UTF_8, ICUUtils::GetEncodingEnum("utf-8"));
    EXPECT_EQ("", FerrowTest::ReadFileFrom(path, before));
}
