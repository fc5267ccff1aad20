// The data-engine base of the SQL engine: its switches and their defaults,
// Prepare's reads and refusals, the defaults of its hooks, and the catalog
// pipeline it inherits.
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/Parser/PSParseNode.h"
#include "SQLEngine/Parser/PSRootParseNode.h"

#include "DSI/DSIException.h"
#include "DSI/IQueryExecutor.h"
#include "DSI/IResult.h"
#include "SQLEngine/AETree/Statement/AEStatements.h"
#include "SQLEngine/DSIExtAggregateFunction.h"
#include "SQLEngine/DSIExtCustomBehaviorProvider.h"
#include "SQLEngine/DSIExtMetadataHelper.h"
#include "SQLEngine/DSIExtNativeResultSet.h"
#include "SQLEngine/DSIExtNativeValueExpression.h"
#include "SQLEngine/DSIExtOperationHandlerFactory.h"
#include "SQLEngine/DSIExtPassdownInformation.h"
#include "SQLEngine/DSIExtProcedure.h"
#include "SQLEngine/DSIExtResultSet.h"
#include "SQLEngine/DSIExtScalarFunction.h"
#include "SQLEngine/TableSpecification.h"

#include "engine_testing.h"
#include "logging_testing.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace Tavro::SQLEngine;
using namespace Tavro::Support;
using FerrowTest::MemoryDataEngine;
using FerrowTest::Parameters;
using FerrowTest::Raised;

namespace {

// Follows the engine from its stored switches through Prepare to the catalog calls, using the
// in-memory engine. Prepare reads the parser-limits switch, parses, turns to the context and then
// has an executor made, so the error a test sees tells how far it got. Two subclasses watch from
// inside: one records each SetProperty call, the other takes the parse tree while the executor is
// being made. Switch values are compared as text; ValueText reads anything that is not a wide
// string as an unsigned 32-bit number, so it suits only those two types.
std::string ValueText(const AttributeData& in_value)
{
    return (ATTR_WSTRING == in_value.GetType()) ? in_value.GetWStringValue()->GetAsUTF8()
                                                : std::to_string(in_value.GetUInt32Value());
}

// Sees every SetProperty, the defaults among them.
class RecordingEngine : public MemoryDataEngine
{
public:
    // The base is told not to set the defaults, and this constructor body sets them instead.
    // During the base constructor a virtual call would not reach the override below, and m_calls
    // would not exist yet, so nothing would be recorded.
    RecordingEngine(Tavro::DSI::IStatement* in_statement, std::shared_ptr<FerrowTest::MemoryCatalog> in_catalog)
        : MemoryDataEngine(in_statement, std::move(in_catalog), false)
    {
        SetDefaultPropertyValues();
    }

    void SetProperty(DSIExtDataEnginePropertyKey in_key, AttributeData* in_value) override
    {
        // The text is taken before the pointer is passed on, while the value is still certain to
        // be valid here.
        m_calls.emplace_back(in_key, ValueText(*in_value));
        MemoryDataEngine::SetProperty(in_key, in_value);
    }

    std::vector<std::pair<int, std::string>> m_calls;
};

// Detach leaves the new value to the engine, whose SetProperty takes a raw pointer.
void SetSwitch(DSIExtSqlDataEngine& io_engine, DSIExtDataEnginePropertyKey in_key, const char* in_value)
{
    io_engine.SetProperty(in_key, AttributeData::MakeNewWStringAttributeData(tavro_wstring(in_value)).Detach());
}

class DataEngineTest : public FerrowTest::EngineTest
{
protected:
    // The key is given as text because that is how the error carries it. A failed ASSERT here
    // leaves only this helper, and the calling test goes on.
    static void ExpectMissingProperty(const std::function<void()>& in_call, const char* in_key)
    {
        const auto raised = Raised(in_call);
        ASSERT_TRUE(raised);
        EXPECT_EQ("InvalidDataEngineProp", raised->GetMessageKeyOrText().GetAsUTF8());
        EXPECT_EQ(DIAG_GENERAL_ERROR, raised->GetStateKey());
        EXPECT_EQ(in_key, Parameters(*raised));
    }

    // The call runs twice, once to capture the error and once to check its type, so it must be
    // repeatable and fail the same way each time.
    static void ExpectFuncNotSupported(const std::function<void()>& in_call)
    {
        const auto raised = Raised(in_call);
        ASSERT_TRUE(raised);
        EXPECT_TRUE(FerrowTest::RaisesA<Tavro::DSI::DSIException>(in_call));
        EXPECT_EQ("FuncNotSupported", raised->GetMessageKeyOrText().GetAsUTF8());
        EXPECT_EQ(DIAG_GENERAL_ERROR, raised->GetStateKey());
    }
};

} // namespace

TEST_F(DataEngineTest, DefaultsAreStoredThroughSetPropertyInKeyOrder)
{
    RecordingEngine engine(&m_statement, m_catalog);
    // The gaps are part of the check: keys 1 and 13 to 16 get no default and stay free for a
    // driver. The vector comparison also fixes the order of the calls, not just their values.
    const std::vector<std::pair<int, std::string>> defaults = {{0, "N"},  {2, "N"},  {3, "Y"},  {4, "0"}, {5, "Y"},
                                                               {6, "N"},  {7, "N"},  {8, "N"},  {9, "N"}, {10, "Y"},
                                                               {11, "Y"}, {12, "N"}, {17, "N"}, {18, "N"}};
    EXPECT_EQ(defaults, engine.m_calls);
    // ValueText would show "0" for a string as well as for a number, so the stored type needs its
    // own check.
    EXPECT_EQ(ATTR_UINT32, engine.GetProperty(DSIEXT_ENGINE_TREE_LOG_MASK)->GetType());

    // A plain engine holds the same defaults.
    auto plain = Engine();
    std::vector<std::pair<int, std::string>> stored;
    // The comparison with the same list relies on the map giving its entries in ascending key
    // order.
    for (const auto& entry : plain->GetPropertyMap())
    {
        stored.emplace_back(entry.first, ValueText(*entry.second));
    }
    EXPECT_EQ(defaults, stored);
}

TEST_F(DataEngineTest, KeysWithoutValueFailNamingTheKey)
{
    auto engine = Engine();
    ExpectMissingProperty([&] { engine->GetProperty(DSIEXT_ENGINE_DRIVER_KEY_1); }, "1");
    ExpectMissingProperty([&] { engine->GetProperty(DSIEXT_ENGINE_DRIVER_KEY_16); }, "16");

    // Passing false leaves the defaults out, so the map starts empty and even a key that normally
    // has a value raises.
    auto bare = Engine(false);
    EXPECT_TRUE(bare->GetPropertyMap().empty());
    ExpectMissingProperty([&] { bare->GetProperty(DSIEXT_ENGINE_EMPTY_STRING_IS_NULL); }, "0");
    // Prepare reads the parser-limits switch first.
    ExpectMissingProperty([&] { bare->Prepare(tavro_wstring(L"SELECT 1")); }, "6");
    // Set later, the switch is read from the engine's own map at the next
    // Prepare, which then parses the text and reaches the context, whose
    // next property the bare engine lacks.
    SetSwitch(*bare, DSIEXT_ENGINE_SKIP_PARSER_LIMITS, "Y");
    // The error text is the same as before the switch was set, so only the error kind is checked
    // here, not the key.
    const auto parsed = Raised([&] { bare->Prepare(tavro_wstring(L"SELECT 1")); });
    ASSERT_TRUE(parsed);
    EXPECT_EQ("InvalidDataEngineProp", parsed->GetMessageKeyOrText().GetAsUTF8());
}

TEST_F(DataEngineTest, SetPropertyReplacesTheValueAndADriverMayUseTheFreeKeys)
{
    auto engine = Engine();
    SetSwitch(*engine, DSIEXT_ENGINE_OPTIMIZE_TREE, "N");
    SetSwitch(*engine, DSIEXT_ENGINE_DRIVER_KEY_13, "mine");
    EXPECT_EQ("N", engine->GetProperty(DSIEXT_ENGINE_OPTIMIZE_TREE)->GetWStringValue()->GetAsUTF8());
    EXPECT_EQ("mine", engine->GetProperty(DSIEXT_ENGINE_DRIVER_KEY_13)->GetWStringValue()->GetAsUTF8());
    // Fourteen defaults plus driver key 13 make 15. Replacing the tree switch adds no entry.
    EXPECT_EQ(15u, engine->GetPropertyMap().size());
}

TEST_F(DataEngineTest, PrepareRaisesTheParsersErrorsBeforeAnyContext)
{
    auto engine = Engine();
    // Trailing input, an empty text and plain words all end in the same parser error and state.
    for (const char* sql : {"SELECT 1 2", "", "not sql at all"})
    {
        const auto raised = Raised([&] { engine->Prepare(tavro_wstring(sql), false); });
        ASSERT_TRUE(raised) << sql;
        EXPECT_EQ("ParsingFailure", raised->GetMessageKeyOrText().GetAsUTF8());
        EXPECT_EQ(DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, raised->GetStateKey());
    }
    // Parsing comes before the context, which stays unmade.
    const auto noContext = Raised([&] { engine->GetContext(); });
    ASSERT_TRUE(noContext);
    EXPECT_EQ("InvalidOperation", noContext->GetMessageKeyOrText().GetAsUTF8());
    // Finding the text at position 0 means the first error parameter is the method's name; what
    // follows the bar is left open.
    EXPECT_EQ(0u, Parameters(*noContext).find("GetContext|"));
}

// A log directory for the parse-tree log, with the driver's own log off.
struct ParseTreeLogScratch : LogTesting::ScratchLogTest
{
    // GoogleTest declares TestBody pure virtual, so this empty one is needed to create the fixture
    // as a plain object inside another test.
    void TestBody() override {}
    // The framework calls SetUp only on the test it runs, so a fixture used as a local object
    // needs Start and Stop called by hand.
    void Start()
    {
        SetUp();
        UseSettings("LogLevel=0\nLogPath=" + m_dir + "\n");
    }
    void Stop() { TearDown(); }
    bool HasLog() const { return std::filesystem::exists(Path("ParseTree.log")); }
    std::string Log() const { return LogTesting::ReadText(Path("ParseTree.log")); }
};

TEST_F(DataEngineTest, PrepareWritesTheParseTreeLogWhenAsked)
{
    ParseTreeLogScratch scratch;
    scratch.Start();
    auto engine = Engine();
    // The log is written before the tree is built, whatever the later steps
    // make of the statement.
    const auto quiet = Raised([&] { engine->Prepare(tavro_wstring(L"SELECT 1"), false); });
    // The streamed message is evaluated only when the check fails, which is exactly when quiet
    // holds an exception to read.
    EXPECT_FALSE(quiet) << quiet->GetMessageKeyOrText().GetAsUTF8();
    EXPECT_FALSE(scratch.HasLog());

    // The same engine is used again, so the switch must take effect at the next Prepare, not only
    // when the engine is made.
    SetSwitch(*engine, DSIEXT_ENGINE_LOG_PARSE_TREE, "Y");
    EXPECT_FALSE(Raised([&] { engine->Prepare(tavro_wstring(L"SELECT 1"), false); }));
    const std::string log = scratch.Log();
    // Children are indented by four spaces under their parent, and parts the statement lacks still
    // appear as PS_DT_NULL lines.
    EXPECT_NE(std::string::npos, log.find("PS_NT_SELECT_STATEMENT\n    PS_DT_NULL\n    PS_DT_NULL\n")) << log;
    // The literal is looked for without its indentation, so its depth in the tree is not fixed by
    // this test.
    EXPECT_NE(std::string::npos, log.find("PS_DT_LITERAL: 1\n")) << log;
    scratch.Stop();
}

TEST_F(DataEngineTest, HooksDeclineOrRefuse)
{
    auto engine = Engine();
    const tavro_wstring none;
    const SharedPtr<TableSpecification> table;
    // The qualified name switches off virtual dispatch, so the base's own default runs even where
    // the memory engine overrides the hook.
    ExpectFuncNotSupported([&] { engine->DSIExtSqlDataEngine::CreateTable(table); });
    ExpectFuncNotSupported([&] { engine->DSIExtSqlDataEngine::BeginCreateTable(table); });
    ExpectFuncNotSupported(
        [&] { engine->DSIExtSqlDataEngine::DropTable(none, none, tavro_wstring(L"people"), TABLE_DROP_UNSPECIFIED); });
    ExpectFuncNotSupported([&] { engine->CreateNativeResultSet(tavro_wstring(L"x"), {}); });
    ExpectFuncNotSupported([&] { engine->CreateNativeValueExpression(tavro_wstring(L"x"), {}); });

    // These hooks decline by returning an empty pointer and do not raise, so a caller has to test
    // the result before using it.
    EXPECT_TRUE(engine->OpenAggregateFunction(tavro_wstring(L"MEDIAN"), SE_SET_QUANTIFIER_ALL, 1).IsNull());
    EXPECT_TRUE(engine->OpenProcedure(none, none, tavro_wstring(L"p")).IsNull());
    EXPECT_TRUE(engine->OpenScalarFunction(tavro_wstring(L"F"), 2).IsNull());
    EXPECT_TRUE(engine->CreateOperationHandlerFactory().IsNull());
    EXPECT_TRUE(engine->DSIExtSqlDataEngine::CreateMetadataHelper().IsNull());
    EXPECT_FALSE(engine->CreateCustomBehaviorProvider().IsNull());
    AutoPtr<DSIExtPassdownInformation> passdown = engine->CreatePassdownInformation();
    ASSERT_FALSE(passdown.IsNull());
    // The casts choose between the two overloads. A null node is enough because the default answer
    // is true without looking at the node.
    EXPECT_TRUE(passdown->CanHandlePassdown(static_cast<AEBooleanExpr*>(nullptr)));
    EXPECT_TRUE(passdown->CanHandlePassdown(static_cast<AERelationalExpr*>(nullptr)));

    // The engine's own executor needs a statement to run.
    EXPECT_TRUE(FerrowTest::RaisesA<SEInvalidArgumentException>(
        [&] { engine->CreateQueryExecutor(AutoPtr<AEStatements>(new AEStatements())); }));
}

TEST_F(DataEngineTest, DoesTableExistAsksOpenTable)
{
    auto engine = Engine();
    const tavro_wstring spark(L"SPARK");
    const tavro_wstring schema(L"default");
    // Each negative case changes one part of a name that is found: first the table, then the
    // schema.
    EXPECT_TRUE(engine->DoesTableExist(spark, schema, tavro_wstring(L"people")));
    EXPECT_FALSE(engine->DoesTableExist(spark, schema, tavro_wstring(L"missing")));
    EXPECT_FALSE(engine->DoesTableExist(spark, tavro_wstring(L"other"), tavro_wstring(L"people")));

    // The table the memory engine opens reads its rows forward.
    SharedPtr<DSIExtResultSet> table = engine->OpenTable(spark, schema, tavro_wstring(L"people"), TABLE_OPEN_READ_ONLY);
    ASSERT_FALSE(table.IsNull());
    EXPECT_EQ((std::vector<std::string>{"Ada", "Grace"}), TextColumn(*table, 1));
    // TextColumn has already moved through both rows, so a further step forward finds none and
    // returns false.
    EXPECT_FALSE(table->Move(Tavro::DSI::DSI_DIR_NEXT, 0));
}

TEST_F(DataEngineTest, CatalogCallsRunTheInheritedPipelineAndMakeTheContext)
{
    auto engine = Engine();
    // Only the table name is restricted. "peo%" is a search pattern in which the percent sign
    // matches any run of characters, so "people" fits; the empty variants leave the other
    // arguments open.
    AutoPtr<Tavro::DSI::IResult> tables = engine->MakeNewMetadataResult(
        Tavro::DSI::DSI_TABLE_METADATA, {Variant(), Variant(), Variant(tavro_wstring(L"peo%")), Variant()},
        tavro_wstring(L"\\"), tavro_wstring(L"\""), false);
    EXPECT_EQ(1, engine->CatalogCalls(Tavro::DSI::DSI_TABLE_METADATA));
    // Columns count from 0, so 2 is the third column, which holds the table name in a table
    // listing.
    EXPECT_EQ((std::vector<std::string>{"people"}), TextColumn(*tables, 2));
    // The catalog call made the statement's context.
    EXPECT_NE(nullptr, engine->GetContext());
    EXPECT_EQ(engine.get(), engine->GetContext()->GetDataEngine());
}

namespace {

// Takes the parse tree Prepare offers while the executor is made, twice.
class TreeTakingEngine : public MemoryDataEngine
{
public:
    // True asks the base to store the defaults, which Prepare needs to get past its first switch.
    TreeTakingEngine(Tavro::DSI::IStatement* in_statement, std::shared_ptr<FerrowTest::MemoryCatalog> in_catalog)
        : MemoryDataEngine(in_statement, std::move(in_catalog), true)
    {
    }

    AutoPtr<Tavro::DSI::IQueryExecutor> CreateQueryExecutor(AutoPtr<AEStatements> in_statements) override
    {
        // The first take moves the tree into this object, which keeps it after Prepare ends. The
        // second take must come back empty, since ownership has already moved.
        m_tree = TakePreparedParseTree();
        m_isTakenTwice = !TakePreparedParseTree().IsNull();
        return MemoryDataEngine::CreateQueryExecutor(std::move(in_statements));
    }

    // Asking is itself a take: a tree still on offer would be removed and freed by this call.
    bool IsOfferedNow() { return !TakePreparedParseTree().IsNull(); }

    AutoPtr<PSRootParseNode> m_tree;
    bool m_isTakenTwice = false;
};

} // namespace

TEST_F(DataEngineTest, TheParseTreeIsOfferedOnceWhileTheExecutorIsMade)
{
    TreeTakingEngine engine(&m_statement, m_catalog);
    // Outside executor creation nothing may be offered, so this is asked both before the first
    // Prepare and after it.
    EXPECT_FALSE(engine.IsOfferedNow());
    EXPECT_FALSE(Raised([&] { engine.Prepare(tavro_wstring(L"SELECT 1")); }));
    ASSERT_FALSE(engine.m_tree.IsNull());
    EXPECT_EQ(PS_NT_SELECT_STATEMENT, engine.m_tree->GetRootNode()->GetNonTerminalType());
    EXPECT_FALSE(engine.m_isTakenTwice);
    EXPECT_FALSE(engine.IsOfferedNow());
}

// The context serves every Prepare of the engine; the parameters it lists
// are the last statement's, not those of a tree already freed.
TEST_F(DataEngineTest, TheContextListsTheParametersOfTheLastPreparedStatementOnly)
{
    auto engine = Engine();
    EXPECT_FALSE(Raised([&] { engine->Prepare(tavro_wstring(L"SELECT ?, ?")); }));
    // Each question mark adds one parameter that does not take its default.
    EXPECT_EQ(2u, engine->GetContext()->GetNonDefaultParameters().size());
    EXPECT_FALSE(Raised([&] { engine->Prepare(tavro_wstring(L"SELECT ?")); }));
    // If the list were not cleared between statements, this would be 3: two from the first text
    // and one from the second.
    EXPECT_EQ(1u, engine->GetContext()->GetNonDefaultParameters().size());
    EXPECT_EQ(1u, engine->GetContext()->GetParameters().size());
    EXPECT_FALSE(Raised([&] { engine->Prepare(tavro_wstring(L"SELECT 1")); }));
    EXPECT_TRUE(engine->GetContext()->GetNonDefaultParameters().empty());
}
