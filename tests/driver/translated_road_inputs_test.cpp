// Statements that once broke the data engine's translated road, each through
// Prepare over a scripted client: they must end in an executor or in an
// error the application reads, never in undefined behaviour (the sanitizer
// build turns that into a failure).
#include "result_sets_testing.h"

#include "driver/Core/DruneCurrentDatabaseManager.h"
#include "driver/DataEngine/DruneDataEngine.h"
#include "driver/DataEngine/DruneQueryExecutor.h"

#include "DSI/DSIDriverSingleton.h"
#include "DSI/IQueryExecutor.h"

#include <unistd.h>

using namespace FerrowTest;
using Tavro::Drune::DruneDataEngine;
using Tavro::Drune::DruneQueryExecutor;
using Tavro::Support::AutoPtr;
using Tavro::Support::tavro_wstring;

namespace {

::testing::Environment* const s_configuration = ::testing::AddGlobalTestEnvironment(new ProductConfiguration());

::testing::Environment* const s_typedData = ::testing::AddGlobalTestEnvironment(new TypedDataEnvironment());

class TranslatedRoadInputsTest : public ScriptedStatementTest
{
protected:
    // The engine's statement context reaches the memory manager, which
    // reads the driver's settings.
    TranslatedRoadInputsTest()
    {
        Tavro::DSI::DSIDriverSingleton::SetInstance(&m_driver, static_cast<uint64_t>(getpid()));
    }

    ~TranslatedRoadInputsTest() override
    {
        Tavro::DSI::DSIDriverSingleton::SetInstance(nullptr, 0);
    }

    // The text the executor would send.
    std::string Sent(const std::string& in_text)
    {
        DruneDataEngine engine(m_statement, Settings(), *m_connection.GetCurrentDatabaseManager());
        AutoPtr<Tavro::DSI::IQueryExecutor> executor =
            engine.Prepare(tavro_wstring(in_text.data(), static_cast<int32_t>(in_text.size()), Tavro::Support::ENC_UTF_8));
        return dynamic_cast<DruneQueryExecutor&>(*executor).GetStatementString();
    }
};

// The engine refuses a text of blanks; the INSERT ... SELECT split that
// follows found no token to read and read one past the end.
TEST_F(TranslatedRoadInputsTest, ABlankTextFallsBackWithoutReadingPastItsTokens)
{
    for (const char* blanks : {" ", "   \t \n ", "\n"})
    {
        EXPECT_EQ("", Sent(blanks)) << "[" << blanks << "]";
    }
}

} // namespace
