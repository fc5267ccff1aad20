// The data-engine and executor contexts: what they freeze, cache and answer,
// the driver's type names, and the rules of materialization.
#include "SQLEngine/DSIExtDataEngineContext.h"

#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "AETree/LeafStatement.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/DSIExtCustomBehaviorProvider.h"
#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"

#include "QuietWarningListener.h"
#include "engine_testing.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <set>
#include <string>

using namespace Tavro::SQLEngine;
using namespace Tavro::Support;
using FerrowTest::Raised;

namespace {

// Runs the contexts against the in-memory engine, with each test building its own engine and
// usually getting the context through ContextOf. The order of steps carries most of the checks: a
// value set before CreateContext should show in the context, and one set afterwards should show
// only where the context still reads through to the connection. Engine switches go in through
// SetSwitch and connection properties through SetConnectionText, both as wide strings. The later
// tests pass the same shared context to an executor context, then let it outlive the engine that
// made it.
class ContextsTest : public FerrowTest::EngineTest
{
protected:
    void SetConnectionText(Tavro::DSI::DSIConnPropertyKey in_key, const char* in_value)
    {
        m_setup.m_connection.SetProperty(in_key, AttributeData::MakeNewWStringAttributeData(tavro_wstring(in_value)));
    }

    static std::string Text(AttributeData* in_value) { return in_value->GetWStringValue()->GetAsUTF8(); }

    static void SetSwitch(DSIExtSqlDataEngine& io_engine, DSIExtDataEnginePropertyKey in_key, const char* in_value)
    {
        // The engine takes a raw pointer, so Detach gives up the smart pointer's hold and leaves
        // the value to the engine.
        io_engine.SetProperty(in_key, AttributeData::MakeNewWStringAttributeData(tavro_wstring(in_value)).Detach());
    }

    // The reference points into a context the engine holds, so the engine has to stay in scope
    // while a test uses it.
    DSIExtDataEngineContext& ContextOf(DSIExtSqlDataEngine& io_engine)
    {
        io_engine.CreateContext();
        return *io_engine.GetContext();
    }
};


} // namespace

TEST_F(ContextsTest, EnginePropertiesAreFrozenWhenTheContextIsMade)
{
    auto engine = Engine();
    // Set before the context exists, so it becomes part of the frozen values. The lower-case
    // letter is deliberate: IsEmptyStringNull must still answer true.
    SetSwitch(*engine, DSIEXT_ENGINE_EMPTY_STRING_IS_NULL, "y");
    DSIExtDataEngineContext& context = ContextOf(*engine);
    // Both switches change on the engine after the freeze. The first had the default "Y" by then,
    // and the second had no value at all, so the context should answer "Y" for one and raise for
    // the other.
    SetSwitch(*engine, DSIEXT_ENGINE_OPTIMIZE_TREE, "N");
    SetSwitch(*engine, DSIEXT_ENGINE_DRIVER_KEY_14, "late");

    EXPECT_EQ("Y", Text(context.GetProperty(DSIEXT_ENGINE_OPTIMIZE_TREE)));
    const auto missing = Raised([&] { context.GetProperty(DSIEXT_ENGINE_DRIVER_KEY_14); });
    ASSERT_TRUE(missing);
    EXPECT_EQ("InvalidDataEngineProp", missing->GetMessageKeyOrText().GetAsUTF8());
    // The error names the key by its number, written as text.
    EXPECT_EQ("14", FerrowTest::Parameters(*missing));
    // Key 0 is compared ignoring case.
    EXPECT_TRUE(context.IsEmptyStringNull());
    // A second CreateContext keeps the first.
    engine->CreateContext();
    EXPECT_EQ(&context, engine->GetContext());
}

TEST_F(ContextsTest, TheCurrentCatalogIsCopiedOnlyWhenCatalogsAreSupported)
{
    // "Y" takes the copy at creation, while "N" and "y" do not. The lower-case case shows that
    // this switch, unlike the empty-string one, is compared exactly.
    for (const char* catalogs : {"Y", "N", "y"})
    {
        SCOPED_TRACE(catalogs);
        SetConnectionText(Tavro::DSI::DSI_CONN_CATALOG_NAME, catalogs);
        SetConnectionText(Tavro::DSI::DSI_CONN_CURRENT_CATALOG, "first");
        auto engine = Engine();
        DSIExtDataEngineContext& context = ContextOf(*engine);
        // Changing the catalog between creation and the first read tells the two paths apart. With
        // "Y" the context already holds "first"; with "N" or "y" it asks the connection now and
        // gets "second".
        SetConnectionText(Tavro::DSI::DSI_CONN_CURRENT_CATALOG, "second");
        const std::string expected = (std::string("Y") == catalogs) ? "first" : "second";
        EXPECT_EQ(expected, Text(context.GetProperty(Tavro::DSI::DSI_CONN_CURRENT_CATALOG)));
        // Read once, the value stays what it was.
        SetConnectionText(Tavro::DSI::DSI_CONN_CURRENT_CATALOG, "third");
        EXPECT_EQ(expected, Text(context.GetProperty(Tavro::DSI::DSI_CONN_CURRENT_CATALOG)));
    }
}

TEST_F(ContextsTest, ApplicationQuestions)
{
    // The first engine is asked before the connection and environment change below, so these are
    // the answers for the fixture's initial settings.
    auto unicode = Engine();
    EXPECT_TRUE(ContextOf(*unicode).IsDriverUnicode());
    EXPECT_FALSE(ContextOf(*unicode).IsODBC2());
    EXPECT_FALSE(ContextOf(*unicode).IsEmptyStringNull());

    // These settings are made before the second engine and its context, so the answers hold
    // whether the context reads them at creation or when asked.
    m_setup.m_connection.SetProperty(Tavro::DSI::DSI_CONN_ANSI_APP, AttributeData::MakeNewInt32AttributeData(1));
    m_setup.m_environment.SetOdbcVersion(2);
    m_setup.m_environment.SetDataAccessApi(3);
    auto ansi = Engine();
    DSIExtDataEngineContext& context = ContextOf(*ansi);
    EXPECT_FALSE(context.IsDriverUnicode());
    EXPECT_TRUE(context.IsODBC2());
    EXPECT_EQ(3, context.GetDataAccessApi());
    EXPECT_EQ(m_setup.m_connection.GetSqlConverterFactory(), context.GetSqlConverterFactory());
    EXPECT_NE(nullptr, context.GetCustomBehaviorProvider()->GetSupportedConversions());
}

TEST_F(ContextsTest, TypeNamesComeFromTheDriversTypeInformationOnce)
{
    // "Text" and "TEXT" are the same name once case is ignored but carry different types, so the
    // lookup result reveals which row was kept.
    m_catalog->m_types = {
        {L"Text", SQL_WVARCHAR}, {L"int", SQL_INTEGER}, {L"TEXT", SQL_VARCHAR}, {L"INTERVAL DAY", SQL_INTERVAL_DAY}};
    auto engine = Engine();
    DSIExtDataEngineContext& context = ContextOf(*engine);
    // Making the context must not query the driver; the type list is fetched at the first lookup.
    EXPECT_EQ(0, engine->CatalogCalls(Tavro::DSI::DSI_TYPE_INFO_METADATA));
    // The first row of a name wins, in any letter case.
    EXPECT_EQ(SQL_WVARCHAR, context.GetSqlTypeForTypeName(tavro_wstring(L"text")));
    EXPECT_EQ(SQL_WVARCHAR, context.GetSqlTypeForTypeName(tavro_wstring(L"TEXT")));
    EXPECT_EQ(SQL_INTEGER, context.GetSqlTypeForTypeName(tavro_wstring(L"INT")));
    EXPECT_EQ(SQL_INTERVAL_DAY, context.GetSqlTypeForTypeName(tavro_wstring(L"interval day")));
    // An unknown or empty name answers 0 and does not raise.
    EXPECT_EQ(0, context.GetSqlTypeForTypeName(tavro_wstring(L"BLOB")));
    EXPECT_EQ(0, context.GetSqlTypeForTypeName(tavro_wstring(L"")));
    // Six lookups, two of them misses, cost one catalog call. A miss must not cause the list to be
    // read again.
    EXPECT_EQ(1, engine->CatalogCalls(Tavro::DSI::DSI_TYPE_INFO_METADATA));
}

TEST_F(ContextsTest, TypeNamesIgnoreADriversOwnCatalogEntryPoint)
{
    // A driver that answers catalog calls its own way still gives the engine
    // the type names of its metadata source.
    class OwnCatalogEngine : public FerrowTest::MemoryDataEngine
    {
    public:
        using MemoryDataEngine::MemoryDataEngine;
        // Throwing makes a wrong route visible: if the lookup went through this override, the
        // exception would fail the test.
        AutoPtr<Tavro::DSI::IResult> MakeNewMetadataResult(Tavro::DSI::DSIMetadataTableID, const std::vector<Variant>&,
                                                           const tavro_wstring&, const tavro_wstring&, bool) override
        {
            throw std::logic_error("not the engine's way to the type names");
        }
    };
    OwnCatalogEngine engine(&m_statement, m_catalog);
    engine.CreateContext();
    EXPECT_EQ(SQL_INTEGER, engine.GetContext()->GetSqlTypeForTypeName(tavro_wstring(L"integer")));
}

TEST_F(ContextsTest, UniqueIdentifiersAreThirtyLettersOrDigits)
{
    // One set collects whole names to expose duplicates, the other single characters to show how
    // widely the draws spread.
    std::set<std::string> seen;
    std::set<char> characters;
    for (int i = 0; i < 50; ++i)
    {
        const std::string name = DSIExtDataEngineContext::CreateUniqueIdentifier().GetAsUTF8();
        ASSERT_EQ(30u, name.size());
        for (char c : name)
        {
            EXPECT_TRUE(((c >= '0') && (c <= '9')) || ((c >= 'A') && (c <= 'Z')) || ((c >= 'a') && (c <= 'z'))) << c;
            characters.insert(c);
        }
        seen.insert(name);
    }
    // A repeated name would be stored once and leave the set smaller than 50.
    EXPECT_EQ(50u, seen.size());
    // 1500 draws reach far into all three ranges.
    EXPECT_LT(50u, characters.size());
}

TEST_F(ContextsTest, ParametersAreListedByWhetherTheyTakeTheirDefault)
{
    auto engine = Engine();
    DSIExtDataEngineContext& context = ContextOf(*engine);
    // The second constructor argument decides the list: true puts a parameter among the defaults.
    // The objects live on the stack, so the context can only borrow their pointers.
    AEParameter first(1, false, &context);
    AEParameter second(2, true, &context);
    AEParameter third(3, false, &context);
    for (AEParameter* parameter : {&first, &second, &third})
    {
        context.AddParameter(parameter);
    }
    // All three lists keep the order of the AddParameter calls, and the two filtered ones split
    // the full list between them.
    EXPECT_EQ((std::vector<AEParameter*>{&first, &second, &third}), context.GetParameters());
    EXPECT_EQ((std::vector<AEParameter*>{&first, &third}), context.GetNonDefaultParameters());
    EXPECT_EQ((std::vector<AEParameter*>{&second}), context.GetDefaultParameters());
    EXPECT_TRUE(Raised([&] { context.AddParameter(nullptr); }));
}

TEST_F(ContextsTest, TheExecutorContextSharesTheCancelFlagAndRefusesNestedMaterialization)
{
    auto engine = Engine();
    engine->CreateContext();
    // Any non-null executor; the executor class comes with its issue.
    auto* executor = reinterpret_cast<DSIExtQueryExecutor*>(engine.get());
    DSIExtExecutorContext context(engine->GetSharedContext(), executor);
    EXPECT_EQ(engine->GetContext(), context.GetDataEngineContext());
    EXPECT_EQ(engine->GetContext(), context.GetMemoryContext());
    EXPECT_EQ(executor, context.GetExecutor());
    EXPECT_EQ(engine->GetContext()->GetQuerySpecificID(), context.GetQuerySpecificID());
    // Comparing addresses proves that both contexts expose one flag. Equal values would also pass
    // with two separate copies, and a cancel set on one side would then be missed on the other.
    EXPECT_EQ(&engine->GetContext()->IsCanceled(), &context.IsCanceled());
    EXPECT_FALSE(context.IsCanceled());
    context.SetIsCanceled(true);
    EXPECT_TRUE(engine->GetContext()->IsCanceled());

    // Without a listener the getter raises where it might have returned null, and the setter
    // refuses null, so a caller that gets a listener back can use it without a check.
    EXPECT_TRUE(Raised([&] { context.GetWarningListener(); }));
    EXPECT_TRUE(Raised([&] { context.SetWarningListener(nullptr); }));
    FerrowTest::QuietWarningListener listener;
    context.SetWarningListener(&listener);
    EXPECT_EQ(&listener, context.GetWarningListener());

    AETreeTesting::LeafStatement outer(tavro_wstring(L"statement"));
    AETreeTesting::LeafStatement inner(tavro_wstring(L"statement"));
    context.SetCurrentlyMaterializingStatement(&outer);
    // Only one statement may be materializing at a time. The refused call must leave the outer
    // statement in place, which the check after it confirms.
    const auto nested = Raised([&] { context.SetCurrentlyMaterializingStatement(&inner); });
    ASSERT_TRUE(nested);
    EXPECT_EQ("InvalidArgument", nested->GetMessageKeyOrText().GetAsUTF8());
    EXPECT_EQ(&outer, context.GetCurrentlyMaterializingStatement());
    // Null is accepted here and marks the end of a materialization; without this step the next
    // call would be refused as nested.
    context.SetCurrentlyMaterializingStatement(nullptr);
    context.SetCurrentlyMaterializingStatement(&inner);
    EXPECT_EQ(&inner, context.GetCurrentlyMaterializingStatement());

    // Both constructor arguments are required: a null executor and an empty shared context each
    // raise.
    EXPECT_TRUE(Raised([&] { DSIExtExecutorContext(engine->GetSharedContext(), nullptr); }));
    EXPECT_TRUE(Raised([&] { DSIExtExecutorContext(SharedPtr<DSIExtDataEngineContext>(), executor); }));
}

TEST_F(ContextsTest, TheContextOutlivesItsEngineWhileAnExecutorHoldsIt)
{
    auto engine = Engine();
    engine->CreateContext();
    // This second shared reference is what keeps the context alive when the engine is destroyed on
    // the next line.
    SharedPtr<DSIExtDataEngineContext> shared = engine->GetSharedContext();
    engine.reset();
    // The property still answers because the context does not go back to the engine's map for it.
    EXPECT_EQ("Y", shared->GetProperty(DSIEXT_ENGINE_OPTIMIZE_TREE)->GetWStringValue()->GetAsUTF8());
    EXPECT_FALSE(shared->IsCanceled());
}

namespace {

// Records the context its metadata is recomputed with.
class MetadataProbe : public AETreeTesting::LeafStatement
{
public:
    MetadataProbe() : LeafStatement(tavro_wstring(L"probe")) {}
    // Overriding one overload hides the base's others by name, so the using-declaration below
    // brings the pointer form back into view.
    void UpdateMetadata(DSIExtDataEngineContext& in_context) override { m_updatedWith = &in_context; }
    using LeafStatement::UpdateMetadata;

    DSIExtDataEngineContext* m_updatedWith = nullptr;
};

} // namespace

TEST_F(ContextsTest, UpdatingANodesMetadataThroughAPointerForwardsAndAnswersTrue)
{
    auto engine = Engine();
    DSIExtDataEngineContext& context = ContextOf(*engine);
    MetadataProbe probe;
    // Calling through the base type matters: the pointer form found on AENode must reach the
    // probe's override by virtual dispatch.
    AENode& node = probe;
    EXPECT_TRUE(node.UpdateMetadata(&context));
    EXPECT_EQ(&context, probe.m_updatedWith);
    // The base's reference form does nothing, and the pointer form still answers true.
    AETreeTesting::LeafStatement plain(tavro_wstring(L"plain"));
    EXPECT_TRUE(static_cast<AENode&>(plain).UpdateMetadata(&context));
}
