// The translations a connection keeps, taken and given back by statements on
// many threads at once while others make them again and forget them: every
// statement gets the columns of the text it was given, never another
// translation's, and ThreadSanitizer sees no race on the cache.
#include "typed_data_singletons.h"

#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/DSIResultSetColumns.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "driver/DataEngine/DruneConnectionColumnCache.h"

#include <sql.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Tavro;
using Drune::DruneConnectionColumnCache;

// One column named after the text's number.
void AddNamedColumn(DSI::DSIResultSetColumns& io_columns, const std::string& in_name)
{
    Support::AutoPtr<Support::SqlTypeMetadata> type =
        Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
            SQL_INTEGER, false, Support::TDW_BUFFER_OWNED);
    Support::AutoPtr<DSI::DSIColumnMetadata> metadata(new DSI::DSIColumnMetadata());
    metadata->m_name = Support::tavro_wstring(in_name);
    metadata->m_label = metadata->m_name;
    io_columns.AddColumn(new DSI::DSIResultSetColumn(std::move(type), std::move(metadata)));
}

// Reads column 0 alone, which is enough because Keep puts exactly one column in each set.
std::string NameOf(DSI::DSIResultSetColumns& in_columns)
{
    Support::tavro_wstring name;
    in_columns.GetColumn(0)->GetName(name);
    return name.GetAsUTF8();
}

// Writes the same name into both the server text and the column, so a mixed-up pair shows when
// they are compared. Text 1 at version 51 is kept under "text 1" with "SELECT c1v51" and a column
// named c1v51.
void Keep(DruneConnectionColumnCache& io_cache, int in_text, int in_version)
{
    DSI::DSIResultSetColumns columns(true);
    const std::string name = "c" + std::to_string(in_text) + "v" + std::to_string(in_version);
    AddNamedColumn(columns, name);
    io_cache.KeepTranslation("text " + std::to_string(in_text), false, "SELECT " + name, columns,
                             DruneConnectionColumnCache::Clock::now(), io_cache.BeginRead());
}

TEST(ConnectionTranslationsThreadsTest, EachStatementGetsTheColumnsOfItsOwnTranslation)
{
    // Declared before the cache, so it is destroyed after it and outlives the columns the cache
    // still holds.
    FerrowTest::TypedDataSingletons singletons;
    DruneConnectionColumnCache cache(60);
    const int texts = 4;
    // Every text is kept once at version 0 before a thread starts, so the first takes have
    // something to find.
    for (int text = 0; text < texts; ++text)
    {
        Keep(cache, text, 0);
    }
    std::atomic<int> mismatches(0);
    std::atomic<int> taken(0);
    std::vector<std::thread> statements;
    for (int thread = 0; thread < 8; ++thread)
    {
        // The thread number is copied because the loop variable changes while the statements run.
        // The rest is captured by reference, which holds because every thread is joined before
        // these locals go away.
        statements.emplace_back([&, thread] {
            for (int round = 0; round < 2000; ++round)
            {
                // Threads start on different texts and then walk through all four: thread 3 in
                // round 2 takes text 1. Threads 0 and 4 follow the same sequence, so they compete
                // for the same entries.
                const int text = (thread + round) % texts;
                DruneConnectionColumnCache::TakenTranslation translation;
                if (!cache.TakeTranslation("text " + std::to_string(text), false, translation))
                {
                    // A miss is no mismatch, since Forget may have just run; the round is skipped
                    // and not counted.
                    continue;
                }
                ++taken;
                // The text and the columns came together.
                if (translation.m_texts->m_serverText != "SELECT " + NameOf(*translation.m_columns))
                {
                    ++mismatches;
                }
                // The columns are moved away here, so the comparison has to come before this call.
                cache.GiveBack("text " + std::to_string(text), translation.m_serial, std::move(translation.m_columns));
            }
        });
    }
    std::thread changes([&] {
        for (int round = 1; round <= 300; ++round)
        {
            Keep(cache, round % texts, round);
            // True six times, at rounds 50 to 300. Round 50 keeps text 2, forgets, then keeps all
            // four texts at version 50.
            if (0 == round % 50)
            {
                cache.Forget();
                for (int text = 0; text < texts; ++text)
                {
                    Keep(cache, text, round);
                }
            }
        }
    });
    for (std::thread& statement : statements)
    {
        statement.join();
    }
    changes.join();
    EXPECT_EQ(0, mismatches.load());
    // Without this check, a run in which every take missed would pass with zero mismatches.
    EXPECT_LT(0, taken.load());
}

} // namespace
