// Placeholders "%n%" replaced by message parameters, and the warnings about
// parameters used twice, left out or named without existing.
#include "DSI/DSIMessageSource.h"

#include "dsi_message_testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tavro::DSI;
using namespace Tavro::Support;
using namespace FerrowTest;

namespace {

// Checks how "%n%" placeholders are filled from a parameter list and which warnings misuse
// produces. A helper builds the expected warning texts, a table pairs each message with its result
// and its warnings in order, and a last test makes sure that failure texts bypass substitution.
// Warnings are read back from a collecting logger that is attached to the installed driver.
std::string Warning(const std::string& in_kind, int in_index, const std::string& in_name)
{
    if ("twice" == in_kind)
    {
        // The comparison is exact, so the long run of blanks and the line break before the full
        // stop belong to the expected text.
        return "The parameter with index = " + std::to_string(in_index) +
               " has been used multiple times in error                             message " + in_name + "\n.";
    }
    if ("range" == in_kind)
    {
        return "The parameter with index = " + std::to_string(in_index) + " is out of range in error message " +
               in_name + "\n.";
    }
    // Any other kind ends up here; the table passes "unused".
    return "The parameter with index = " + std::to_string(in_index) + " has not been used in error message " + in_name +
           "\n.";
}

} // namespace

TEST(MessageSubstitutionTest, PlaceholdersAreReplacedAndMisuseIsWarnedAbout)
{
    CollectingLogger log;
    // GetParameterizedMessage is static and is given no log, so the driver must exist before the
    // call for its warnings to reach this one.
    InstalledDriver driver("/nonexistent/", log);
    const std::string name = "[V][C] (1)";
    const struct
    {
        std::string message;
        std::vector<tavro_wstring> parameters;
        std::string result;
        // Indexes count from 0 while placeholders count from 1: "%3%" with two parameters stays in
        // the text and warns of range index 2, then of unused 0 and 1. In "100% sure: %1%" the
        // first percent sign opens nothing, and the second must still be able to open "%1%".
        std::vector<std::string> warnings;
    } cases[] = {
        {name + " Column %1% of table %2% is %1%.",
         {L"A", L"T"},
         name + " Column A of table T is A.",
         {Warning("twice", 0, name)}},
        {name + " Value %3%",
         {L"A", L"B"},
         name + " Value %3%",
         {Warning("range", 2, name), Warning("unused", 0, name), Warning("unused", 1, name)}},
        {name + " 100% sure: %1%", {L"X"}, name + " 100% sure: X", {}},
        {name + " a%0%b", {L"A"}, name + " a%0%b", {Warning("unused", 0, name)}},
        {name + " 50%", {L"A"}, name + " 50%", {Warning("unused", 0, name)}},
        {name + " only % one", {}, name + " only % one", {}},
        {name + " no placeholders",
         {L"A", L"B"},
         name + " no placeholders",
         {Warning("unused", 0, name), Warning("unused", 1, name)}},
        {name + " %2% before %1%", {L"x", L"y"}, name + " y before x", {}},
        {name + " %-9223372036854775808% %1%",
         {L"x"},
         name + " %-9223372036854775808% x",
         {Warning("range", -2, name)}},
        {"no prefix %1% %1%", {L"p"}, "no prefix p p", {Warning("twice", 0, "")}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.message);
        log.Clear();
        EXPECT_EQ(c.result,
                  DSIMessageSource::GetParameterizedMessage(tavro_wstring(c.message), c.parameters).GetAsUTF8());
        EXPECT_EQ(c.warnings, log.Lines("Warning"));
    }
}

TEST(MessageSubstitutionTest, AFailureTextIsReturnedWithoutSubstitution)
{
    CollectingLogger log;
    TempDirectory dir;
    InstalledDriver driver(dir.Path(), log);
    DSIMessageSource source(true);
    tavro_wstring text;
    int32_t code = 0;
    // Component 42 is not registered, so the lookup fails. The "%1%" inside the key must survive
    // although a parameter is supplied.
    source.LoadMessage("en-US", L"Key%1%", 42, std::vector<tavro_wstring>{L"P"}, text, code);
    EXPECT_EQ(-1, code);
    EXPECT_NE(std::string::npos, text.GetAsUTF8().find("key 'Key%1%' with message parameters ['P']"));
    EXPECT_TRUE(log.Lines("Warning").empty());
}
