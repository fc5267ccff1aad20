// Handle values and the maps that turn them back into objects.
#include "ODBC/HandleGenerator.h"
#include "ODBC/HandleMaps.h"
#include "Support/Exceptions/ErrorException.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

using namespace Tavro::ODBC;
using Tavro::Support::ErrorException;
using Tavro::Support::HandleGenerator;
using Tavro::Support::SQLState;

// The maps only hold pointers: any storage stands in for the objects.
namespace Tavro {
namespace ODBC {
// These tests pin down how handle values are drawn and how each kind of map finds an object by
// them. A generator counts up from 1 and hands out returned values first; the maps share one
// generator and use the value as an index into an array that grows on demand. Adding therefore
// comes after drawing a handle, and removing gives the value back for any kind to use. The last
// test runs lookups against a thread that adds, removes and makes the array grow.
class Environment
{
};
class Connection
{
};
class Statement
{
};
class AppDescriptor
{
};
class Descriptor
{
};
} // namespace ODBC
} // namespace Tavro

namespace {

// Turns a handle into a number, so that expected values can be written as plain integers.
uintptr_t Value(void* in_handle)
{
    return reinterpret_cast<uintptr_t>(in_handle);
}

void* Handle(uintptr_t in_value)
{
    return reinterpret_cast<void*>(in_value);
}

TEST(HandleGeneratorTest, FreedValuesComeBackFirstInFirstOutBeforeNewOnes)
{
    HandleGenerator<void*> generator;
    // Counting starts at 1, so the null handle is never given out.
    for (uintptr_t expected = 1; expected <= 6; ++expected)
    {
        ASSERT_EQ(expected, Value(generator.GenerateHandle()));
    }
    // The waiting values form a queue: 5 was returned before 3 and comes out before it. Only when
    // both are out does counting go on, with 7 after the six drawn above.
    generator.RemoveHandle(Handle(5));
    generator.RemoveHandle(Handle(3));
    EXPECT_EQ(5u, Value(generator.GenerateHandle()));
    EXPECT_EQ(3u, Value(generator.GenerateHandle()));
    EXPECT_EQ(7u, Value(generator.GenerateHandle()));
}

TEST(HandleGeneratorTest, AValueGivenBackWhileOthersWaitComesAfterThem)
{
    HandleGenerator<void*> generator;
    for (int i = 0; i < 6; ++i)
    {
        generator.GenerateHandle();
    }
    // Traced through: 2 and 4 wait and 2 is drawn; 6 and 1 then join behind 4, so the order is 4,
    // 6, 1 and finally the new value 7. Returning the latest value first would give 1 in place of
    // 4.
    generator.RemoveHandle(Handle(2));
    generator.RemoveHandle(Handle(4));
    EXPECT_EQ(2u, Value(generator.GenerateHandle())); // the stacks change roles here
    generator.RemoveHandle(Handle(6));
    generator.RemoveHandle(Handle(1));
    EXPECT_EQ(4u, Value(generator.GenerateHandle()));
    EXPECT_EQ(6u, Value(generator.GenerateHandle()));
    EXPECT_EQ(1u, Value(generator.GenerateHandle()));
    EXPECT_EQ(7u, Value(generator.GenerateHandle()));
}

TEST(HandleGeneratorTest, NothingIsLeftOnceEveryValueIsOut)
{
    // The argument is the highest value that may be drawn. After that the answer is null until a
    // value is given back, and one value returned allows just one more draw.
    HandleGenerator<void*> generator(2);
    EXPECT_EQ(1u, Value(generator.GenerateHandle()));
    EXPECT_EQ(2u, Value(generator.GenerateHandle()));
    EXPECT_EQ(nullptr, generator.GenerateHandle());
    generator.RemoveHandle(Handle(1));
    EXPECT_EQ(1u, Value(generator.GenerateHandle()));
    EXPECT_EQ(nullptr, generator.GenerateHandle());
}

TEST(HandleGeneratorDeathTest, GivingBackAValueNeverHandedOutEndsTheProcess)
{
    HandleGenerator<void*> generator;
    generator.GenerateHandle();
    // Only 1 has been drawn, so 2 lies just beyond what was handed out. The death happens in a
    // child process, which leaves this generator as it was for the next check.
    EXPECT_DEATH(generator.RemoveHandle(Handle(2)), "Freeing handle 0x2 that was never generated");
    EXPECT_DEATH(generator.RemoveHandle(nullptr), "in_handle");
}

class HandleMapsTest : public ::testing::Test
{
protected:
    HandleMapsTest()
        : m_environments(m_generator),
          m_connections(m_generator),
          m_statements(m_generator),
          m_appDescriptors(m_generator),
          m_implDescriptors(m_generator)
    {
    }

    // Has to stay declared ahead of the maps: members are constructed in this order, and every map
    // is given the generator when it is built.
    HandleGenerator<void*> m_generator;
    EnvironmentHandleMap m_environments;
    ConnectionHandleMap m_connections;
    StatementHandleMap m_statements;
    AppDescriptorHandleMap m_appDescriptors;
    ImplDescriptorHandleMap m_implDescriptors;
};

TEST_F(HandleMapsTest, OneSequenceForEveryKindAndNoHandleMapsAcrossKinds)
{
    Environment environment;
    Connection connection;
    Statement statement;
    AppDescriptor appDescriptor;
    Descriptor implDescriptor;

    void* environmentHandle = m_environments.AddEnvironment(&environment);
    void* connectionHandle = m_connections.AddConnection(&connection);
    // Statements and descriptors take two steps, so their handle is known before the object is
    // registered. In between, the handle is taken but maps to nothing.
    void* statementHandle = m_statements.GenerateStatementHandle();
    EXPECT_EQ(nullptr, m_statements.MapStatementHandle(statementHandle)) << "drawn but not yet added";
    m_statements.AddStatement(statementHandle, &statement);
    void* appHandle = m_appDescriptors.GenerateDescriptorHandle();
    m_appDescriptors.AddDescriptor(appHandle, &appDescriptor);
    // The handle is drawn through the application descriptors' map but added to the other one.
    // That works because both draw from the same generator.
    void* implHandle = m_appDescriptors.GenerateDescriptorHandle();
    m_implDescriptors.AddDescriptor(implHandle, &implDescriptor);

    // The values run from 1 to 5 in the order of drawing, whichever map asked.
    EXPECT_EQ(std::vector<uintptr_t>({1, 2, 3, 4, 5}),
              std::vector<uintptr_t>({Value(environmentHandle), Value(connectionHandle), Value(statementHandle),
                                      Value(appHandle), Value(implHandle)}));
    EXPECT_EQ(&environment, m_environments.MapEnvironmentHandle(environmentHandle));
    EXPECT_EQ(&connection, m_connections.MapConnectionHandle(connectionHandle));
    EXPECT_EQ(&statement, m_statements.MapStatementHandle(statementHandle));
    EXPECT_EQ(&appDescriptor, m_appDescriptors.MapDescriptorHandle(appHandle));
    EXPECT_EQ(&implDescriptor, m_implDescriptors.MapDescriptorHandle(implHandle));

    // Another kind, the null handle, one beyond every array.
    EXPECT_EQ(nullptr, m_connections.MapConnectionHandle(statementHandle));
    // Each map has its own array, so a value in use by one kind finds nothing in another, even
    // though the number itself is valid.
    EXPECT_EQ(nullptr, m_statements.MapStatementHandle(connectionHandle));
    EXPECT_EQ(nullptr, m_appDescriptors.MapDescriptorHandle(implHandle));
    EXPECT_EQ(nullptr, m_implDescriptors.MapDescriptorHandle(appHandle));
    EXPECT_EQ(nullptr, m_environments.MapEnvironmentHandle(nullptr));
    EXPECT_EQ(nullptr, m_statements.MapStatementHandle(Handle(1000)));

    // Removed: maps to nothing and its value is drawn next.
    m_connections.RemoveConnection(connectionHandle);
    EXPECT_EQ(nullptr, m_connections.MapConnectionHandle(connectionHandle));
    // The value 2 moves from a connection to a statement. Until an object is added under it, the
    // statement map must answer null.
    void* reused = m_statements.GenerateStatementHandle();
    EXPECT_EQ(connectionHandle, reused);
    EXPECT_EQ(nullptr, m_statements.MapStatementHandle(reused));
}

TEST_F(HandleMapsTest, ArraysGrowToTheIndexOrTwiceTheirLength)
{
    Statement first;
    Statement second;
    EXPECT_EQ(0u, m_statements.GetCapacity());
    // The handles are made up here, without the generator, so that the index can be chosen. The
    // new length is the larger of the index and twice the old length: 7 against 0 gives 7, 8
    // against 14 gives 14, and 40 against 28 gives 40.
    m_statements.AddStatement(Handle(7), &first);
    EXPECT_EQ(7u, m_statements.GetCapacity());
    m_statements.AddStatement(Handle(8), &second);
    EXPECT_EQ(14u, m_statements.GetCapacity());
    m_statements.AddStatement(Handle(40), &second);
    EXPECT_EQ(40u, m_statements.GetCapacity());
    // Growing keeps the earlier entries in place, and slots nobody filled, such as 9, read as
    // null.
    EXPECT_EQ(&first, m_statements.MapStatementHandle(Handle(7)));
    EXPECT_EQ(&second, m_statements.MapStatementHandle(Handle(8)));
    EXPECT_EQ(nullptr, m_statements.MapStatementHandle(Handle(9)));
}

TEST(HandleMapLimitTest, TooManyHandlesLeavesTheMapUnchanged)
{
    // With a limit of 1 the first connection uses up the only value, and the second finds none
    // left.
    HandleGenerator<void*> generator(1);
    ConnectionHandleMap connections(generator);
    Connection first;
    Connection second;
    void* handle = connections.AddConnection(&first);
    try
    {
        connections.AddConnection(&second);
        FAIL() << "no exception";
    }
    catch (const ErrorException& e)
    {
        EXPECT_STREQ("HY014", SQLState(e.GetStateKey()).c_str());
        EXPECT_EQ(Tavro::Support::ODBC_ERROR, e.GetComponentId());
        EXPECT_EQ("TooManyHandles", e.GetLocalizableDiagnostic().GetMessageKey().GetAsUTF8());
        EXPECT_EQ(-1, e.GetRowNumber());
        EXPECT_EQ(-1, e.GetColumnNumber());
    }
    // The failure comes before the array is touched: it has not grown, and the first connection is
    // still found.
    EXPECT_EQ(1u, connections.GetCapacity());
    EXPECT_EQ(&first, connections.MapConnectionHandle(handle));
}

TEST(HandleMapDeathTest, NullHandlesAndTakenSlotsEndTheProcess)
{
    HandleGenerator<void*> generator;
    StatementHandleMap statements(generator);
    Statement statement;
    EXPECT_DEATH(statements.AddStatement(nullptr, &statement), "handleAsIndex");
    EXPECT_DEATH(statements.RemoveStatement(nullptr), "handleAsIndex");
    // Done in the parent process, since whatever a death check does is lost with its child. Adding
    // to the same slot again must then end the process rather than replace the object.
    statements.AddStatement(Handle(1), &statement);
    EXPECT_DEATH(statements.AddStatement(Handle(1), &statement), "!record->m_object");
}

// Lookups run while other threads add and remove, growing the array: every
// lookup sees its own object or, for a handle not added yet, nothing.
TEST(HandleMapThreadsTest, LookupsRaceAdditionsRemovalsAndGrowth)
{
    HandleGenerator<void*> generator;
    StatementHandleMap statements(generator);
    constexpr int OWN = 8;
    // Sized once, so the addresses stay fixed. Even an empty class takes up storage, which gives
    // each of the eight elements an address of its own to be told apart by.
    std::vector<Statement> objects(OWN);
    std::vector<void*> own;
    for (Statement& object : objects)
    {
        void* handle = statements.GenerateStatementHandle();
        statements.AddStatement(handle, &object);
        own.push_back(handle);
    }

    std::atomic<bool> stop{false};
    // The readers count mistakes in an atomic, and the total is checked once they have ended.
    std::atomic<long> wrong{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 4; ++r)
    {
        readers.emplace_back([&] {
            while (!stop.load())
            {
                for (int i = 0; i < OWN; ++i)
                {
                    // These eight were added before any thread started and are never removed, so
                    // any other answer, null included, is wrong at every moment.
                    if (statements.MapStatementHandle(own[static_cast<size_t>(i)]) != &objects[static_cast<size_t>(i)])
                    {
                        ++wrong;
                    }
                }
            }
        });
    }
    std::thread writer([&] {
        std::vector<Statement> churn(500);
        // The first round draws the new values 9 to 508 and makes the array grow. Later rounds
        // reuse those values, so they test adding and removing in an array of settled size.
        for (int round = 0; round < 20; ++round)
        {
            std::vector<void*> added;
            for (Statement& object : churn)
            {
                void* handle = statements.GenerateStatementHandle();
                statements.AddStatement(handle, &object);
                added.push_back(handle);
            }
            for (void* handle : added)
            {
                statements.RemoveStatement(handle);
            }
        }
        // Set only after the last round, so the readers keep looking up during all of the changes.
        stop = true;
    });
    // The writer is joined first because the readers end only once it has set the flag.
    writer.join();
    for (std::thread& reader : readers)
    {
        reader.join();
    }
    EXPECT_EQ(0, wrong.load());
    // 508 is the 8 fixed statements plus 500 of one round. Doubling from 1 takes the array to 512,
    // so the check asks only for a lower bound.
    EXPECT_GE(statements.GetCapacity(), 508u);
}

} // namespace
