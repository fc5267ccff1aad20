// Binding one parameter set into the algebraic tree: the checks of bound
// kinds, types and defaults, the values and types the markers take, the
// copies of a marker, and the recomputation of the metadata that depends on
// parameters in dependency order.
#include "binding_testing.h"

#include "SQLEngine/AEBuilder/AEInvalidAetException.h"
#include "SQLEngine/AETree/Value/AEAdd.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/DSIExtCustomBehaviorProvider.h"
#include "SQLEngine/PushedParamData.h"

#include <gtest/gtest.h>

#include "ExceptionTesting.h"

#include <string>
#include <vector>

using namespace BindingTesting;
using Tavro::DSI::DSI_PARAM_INPUT;
using Tavro::DSI::DSI_PARAM_INPUT_OUTPUT;
using Tavro::DSI::DSI_PARAM_OUTPUT;
using Tavro::DSI::IParameterSource;

namespace {

// A literal that counts its metadata updates and may depend on another
// node, which can close a cycle.
class ProbeLiteral : public Tavro::SQLEngine::AELiteral
{
public:
    // All probes are the same unsigned integer literal "2", so the tests tell them apart only by
    // their pointers, m_updates and m_dependency.
    ProbeLiteral() : AELiteral(Tavro::SQLEngine::PS_LT_UNSIGNED_INT, tavro_wstring("2"), false, true) {}

    // A probe without m_dependency adds nothing to the list and so is a leaf in the dependency
    // order. Two probes that name each other leave no node that could come first.
    void GetDirectDependencies(std::vector<AENode*>& out_dependencies) override
    {
        if (m_dependency)
        {
            out_dependencies.push_back(m_dependency);
        }
    }
    using AELiteral::UpdateMetadata;
    // Counts the call instead of passing it to AELiteral, so the literal's type stays as
    // constructed. The using declaration above keeps the base overloads visible, which this
    // override would otherwise hide.
    void UpdateMetadata(Tavro::SQLEngine::DSIExtDataEngineContext&) override { ++m_updates; }

    // Not owned: the test keeps a SharedPtr to the target for as long as the tree is used. Being a
    // plain pointer, it also lets two probes refer to each other without keeping each other alive.
    AENode* m_dependency = nullptr;
    size_t m_updates = 0;
};

class ParameterBindingTest : public BindingTest
{
protected:
    // The markers under one list, as a statement's tree holds them.
    AutoPtr<AEValueList> TreeOf(const std::vector<AEParameter*>& in_markers)
    {
        // The list takes a reference to each marker, and a marker may already have an owner, as
        // copy.Get() does in the test of a number's markers. This relies on the reference count
        // living in the node itself.
        AutoPtr<AEValueList> list(new AEValueList());
        for (AEParameter* marker : in_markers)
        {
            list->AddNode(SharedPtr<AEValueExpr>(marker));
        }
        return list;
    }

    // "" when binding succeeds, else "component|key|parameters".
    std::string Bind(AENode& io_root, const std::vector<IParameterSource*>& in_inputs,
                     const std::vector<IParameterSource*>& in_outputs, bool in_validate = true,
                     bool in_executedBefore = false, Tavro::SQLEngine::PushedParamDataMap* in_pushed = nullptr)
    {
        // A new factory serves each call, so whatever lasts from one Bind to the next, such as a
        // kept type or a kept default, lives in the markers of the tree. UpdateParameters takes
        // the pushed map before the two flags, while Bind takes it last so that most tests can
        // leave it out.
        BindingFactory factory(Context(), false, false);
        return FerrowTest::RaisedErrorText([&] {
            factory.UpdateParameters(in_inputs, in_outputs, in_pushed, in_validate, in_executedBefore, &io_root);
        });
    }

    AutoPtr<SqlTypeMetadata> Int64Type() { return TypeOf(SQL_BIGINT); }

    Tavro::SQLEngine::ICoercionHandler* Handler()
    {
        return Context().GetDataEngineContext()->GetCustomBehaviorProvider()->GetCoercionHandler();
    }

    // Gives {value, length}, or an empty vector when the marker holds no data; a bound int32_t 5
    // gives {5, 4}. Four bytes are copied whatever the length says, so it suits only markers whose
    // data is at least that long. The one-byte pushed piece is therefore read directly in its
    // test.
    static std::vector<int32_t> InputOf(const AEParameter& in_marker)
    {
        uint32_t length = 0;
        const void* data = in_marker.GetInputData(length);
        if (nullptr == data)
        {
            return {};
        }
        int32_t value = 0;
        std::memcpy(&value, data, sizeof(value));
        return {value, static_cast<int32_t>(length)};
    }
};

bool TakesInput(DSIParameterType in_kind)
{
    return (DSI_PARAM_INPUT == in_kind) || (DSI_PARAM_INPUT_OUTPUT == in_kind);
}

} // namespace

// Each row binds one source to one marker and compares the whole error text, where "" means that
// the binding was accepted. A refused row thus pins the component, the message key and the
// parameters, not merely that something was raised.
TEST_F(ParameterBindingTest, BoundKindsTypesAndDefaultsAreCheckedAgainstThePreparedParameter)
{
    struct Case
    {
        const char* m_name;
        Declared m_declared;
        DSIParameterType m_boundKind;
        int16_t m_boundType;
        bool m_isDefault;
        std::string m_raised;
    };
    const std::vector<Case> cases = {
        {"an output bound as input", OUTPUT, DSI_PARAM_INPUT, SQL_VARCHAR, false, "2|IncompatibleParameterTypes|1"},
        {"an input bound as input-output", INPUT, DSI_PARAM_INPUT_OUTPUT, SQL_INTEGER, false, ""},
        {"an output bound as input-output", OUTPUT, DSI_PARAM_INPUT_OUTPUT, SQL_VARCHAR, false, ""},
        {"a return value bound as output", RETURN_VALUE, DSI_PARAM_OUTPUT, SQL_INTEGER, false, ""},
        {"an output VARCHAR bound LONGVARCHAR", OUTPUT, DSI_PARAM_OUTPUT, SQL_LONGVARCHAR, false, ""},
        {"an output VARCHAR bound INTEGER", OUTPUT, DSI_PARAM_OUTPUT, SQL_INTEGER, false,
         "2|IncompatibleParameterSqlTypes|1|SQL_INTEGER|"},
        {"an input bound as VARCHAR", INPUT, DSI_PARAM_INPUT, SQL_VARCHAR, false, ""},
        {"a default for an input without one", INPUT, DSI_PARAM_INPUT, SQL_INTEGER, true,
         "4|DefaultSpecForNonDefaultParam|0"},
        {"a default for an output", OUTPUT_WITH_DEFAULT, DSI_PARAM_OUTPUT, SQL_BINARY, true, "4|InvalidDefaultParam|0"},
        {"a default for an input with one", INPUT_WITH_DEFAULT, DSI_PARAM_INPUT, SQL_INTEGER, true, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        // Each row declares marker number 1 again, with another kind or default, so it needs a
        // statement of its own.
        NewStatement();
        AEParameter* marker = Marker(1, c.m_declared);
        AutoPtr<AEValueList> tree = TreeOf({marker});
        ScriptedSource source(1, c.m_boundKind, c.m_boundType);
        // Value() clears m_isDefault, so the row's flag has to be set after it. In the other order
        // the default rows would bind a plain 7.
        source.Value(int32_t(7));
        source.m_isDefault = c.m_isDefault;
        // The list is chosen by the kind the marker was declared with, not by the bound kind. In
        // the first row an OUTPUT marker puts its source into outputs although the source says
        // DSI_PARAM_INPUT, and that disagreement is what the check has to find.
        std::vector<IParameterSource*> inputs;
        std::vector<IParameterSource*> outputs;
        (TakesInput(marker->GetParameterType()) ? inputs : outputs).push_back(&source);
        std::string expected = c.m_raised;
        // Only the row of the VARCHAR output bound INTEGER has this key. Its message ends with the
        // type name of the prepared parameter, which is read from the marker here, so the row
        // holds just the part up to the last bar.
        if (std::string::npos != expected.find("SqlTypes"))
        {
            expected += marker->GetMetadata()->GetTypeName().GetAsUTF8();
        }
        EXPECT_EQ(expected, Bind(*tree, inputs, outputs));
        if (expected.empty())
        {
            EXPECT_EQ(c.m_isDefault, marker->UseDefaultValue());
        }
    }

    // The kind mismatch is HY105.
    NewStatement();
    AEParameter* output = Marker(1, OUTPUT);
    ScriptedSource input(1, DSI_PARAM_INPUT, SQL_VARCHAR);
    BindingFactory factory(Context(), false, false);
    // The text that Bind returns has no state key, so the check is called directly and the
    // exception itself is kept.
    std::optional<Tavro::Support::ErrorException> raised =
        FerrowTest::Raised([&] { factory.ValidateParameterType(&input, output); });
    ASSERT_TRUE(raised);
    EXPECT_EQ(Tavro::Support::DIAG_INVALID_PARAM_TYPE, raised->GetStateKey());
}

TEST_F(ParameterBindingTest, ASourceNumberOutsideTheParametersIsRefusedWithTheirCount)
{
    // Three markers make the count in the message 3, which differs from both refused numbers, 4
    // and 0. Parameter numbers start at 1, so these two lie just outside the range on either side.
    std::vector<AEParameter*> markers = {InputMarker(1), InputMarker(2), InputMarker(3)};
    AutoPtr<AEValueList> tree = TreeOf(markers);
    ScriptedSource fourth(4, DSI_PARAM_INPUT, SQL_INTEGER);
    ScriptedSource none(0, DSI_PARAM_INPUT, SQL_INTEGER);
    for (ScriptedSource* source : {&fourth, &none})
    {
        // Validating or only taking the values and defaults.
        EXPECT_EQ("4|InvalidNumberParameters|3", Bind(*tree, {source}, {}));
        EXPECT_EQ("4|InvalidNumberParameters|3", Bind(*tree, {source}, {}, false, true));
    }
    // A parameter without a source is the caller's fault.
    ScriptedSource first(1, DSI_PARAM_INPUT, SQL_INTEGER);
    // One source for three markers leaves numbers 2 and 3 without a value. The 48 characters
    // compared end with the bar after the source path, so the rest of the message is left open.
    EXPECT_EQ("4|InvalidArgument|ETree/Results/ETResultFactory|", Bind(*tree, {&first}, {}).substr(0, 48));
}

TEST_F(ParameterBindingTest, AMarkedDefaultReachesTheExecutionParameterAndAnInputOutputKeepsIt)
{
    AEParameter* inOut = Marker(1, INPUT_OUTPUT_WITH_DEFAULT);
    AutoPtr<AEValueList> tree = TreeOf({inOut});
    // The execution parameter starts with no input data, no default and no output, so a later
    // IsDefaultValue() of true can only come from a binding. The local SharedPtr holds it for the
    // whole test.
    SharedPtr<Tavro::SQLEngine::ETParameterData> data(new Tavro::SQLEngine::ETParameterData(nullptr, 0, false, nullptr));
    SharedPtr<Tavro::SQLEngine::ETParameter> executed(new Tavro::SQLEngine::ETParameter(data));
    inOut->SetMaterializedExpr(executed.Get());

    ScriptedSource source(1, DSI_PARAM_INPUT_OUTPUT, SQL_INTEGER);
    source.Value(int32_t(5));
    // An input-output parameter is bound through both lists, with the same source in each.
    EXPECT_EQ("", Bind(*tree, {&source}, {&source}));
    EXPECT_FALSE(inOut->UseDefaultValue());
    EXPECT_FALSE(executed->IsDefaultValue());

    // Only the flag changes: the source still holds the four bytes of 5.
    source.m_isDefault = true;
    EXPECT_EQ("", Bind(*tree, {&source}, {&source}, false, true));
    EXPECT_TRUE(inOut->UseDefaultValue());
    EXPECT_TRUE(executed->IsDefaultValue());
    // The default keeps the value of the binding before it.
    EXPECT_EQ((std::vector<int32_t>{5, 4}), InputOf(*inOut));

    // A later set with a value still takes the default, validated or not.
    source.Value(int32_t(6));
    EXPECT_EQ("", Bind(*tree, {&source}, {&source}, false, true));
    // Value() has cleared the flag of the source, so the default seen here is the one the marker
    // kept from the set before.
    EXPECT_TRUE(inOut->UseDefaultValue());
    EXPECT_EQ("", Bind(*tree, {&source}, {&source}, true, true));
    EXPECT_TRUE(inOut->UseDefaultValue());
    EXPECT_TRUE(executed->IsDefaultValue());
    // The kept default does not stop the value from being taken: the marker now holds 6, while
    // UseDefaultValue() stays true.
    EXPECT_EQ((std::vector<int32_t>{6, 4}), InputOf(*inOut));
}

TEST_F(ParameterBindingTest, InputsTakeNullPushedOrBoundValuesAndTypesOnlyWhenTheirBindingChanged)
{
    AEParameter* first = InputMarker(1);
    AEParameter* second = InputMarker(2);
    AutoPtr<AEValueList> tree = TreeOf({first, second});
    ScriptedSource null(1, DSI_PARAM_INPUT, SQL_BIGINT);
    null.m_isNull = true;
    ScriptedSource pushed(2, DSI_PARAM_INPUT, SQL_INTEGER);
    pushed.m_isPushed = true;
    Tavro::SQLEngine::PushedParamDataMap pieces;
    // Two pieces of one byte each are filed under parameter number 2, the number of the pushed
    // source. Their bytes differ so that the check below can tell which piece was read.
    for (unsigned char byte : {0x11, 0x22})
    {
        Tavro::SQLEngine::PushedParamData piece;
        piece.m_sqlType = SQL_INTEGER;
        piece.m_length = 1;
        piece.m_data.Resize(1);
        piece.m_data[0] = byte;
        pieces[2].push_back(std::move(piece));
    }
    // Before the first execution every input takes its bound type.
    EXPECT_EQ("", Bind(*tree, {&null, &pushed}, {}, true, false, &pieces));
    // The length starts at 7 so that the 0 expected below shows that GetInputData wrote it even
    // without data.
    uint32_t length = 7;
    EXPECT_EQ(nullptr, first->GetInputData(length));
    EXPECT_EQ(0u, length);
    EXPECT_EQ(SQL_BIGINT, first->GetMetadata()->GetSqlType());
    const void* piece = second->GetInputData(length);
    ASSERT_EQ(1u, length);
    EXPECT_EQ(0x11, *static_cast<const unsigned char*>(piece)) << "only the first piece is read";

    // Later, an unchanged binding keeps the parameter's type and takes the
    // value; a changed one takes its type.
    const SqlTypeMetadata* kept = first->GetMetadata();
    // This source leaves m_hasBindingChanged false, so its SMALLINT is ignored and the marker
    // stays BIGINT from the first set. The value is still taken, as 9 in four bytes.
    ScriptedSource value(1, DSI_PARAM_INPUT, SQL_SMALLINT);
    value.Value(int32_t(9));
    ScriptedSource plain(2, DSI_PARAM_INPUT, SQL_DOUBLE);
    plain.Value(int32_t(3));
    // This flag alone makes the second marker take DOUBLE. The bytes remain those of an int32_t,
    // since only the type is checked for this marker.
    plain.m_hasBindingChanged = true;
    EXPECT_EQ("", Bind(*tree, {&value, &plain}, {}, true, true));
    // Compares pointers: the metadata object itself is kept, not replaced by an equal one.
    EXPECT_EQ(kept, first->GetMetadata());
    EXPECT_EQ(SQL_BIGINT, first->GetMetadata()->GetSqlType());
    EXPECT_EQ((std::vector<int32_t>{9, 4}), InputOf(*first));
    EXPECT_EQ(SQL_DOUBLE, second->GetMetadata()->GetSqlType());
}

TEST_F(ParameterBindingTest, EveryMarkerOfANumberTakesWhatItsRegisteredParameterTook)
{
    AEParameter* registered = InputMarker(1);
    // The second marker of number 1 gets its INTEGER type by hand, so the BIGINT found after
    // binding must have come from the binding. One source is enough for both markers, as sources
    // go by number.
    SharedPtr<AEParameter> copy = PlainMarker(1);
    copy->SetMetadata(TypeOf(SQL_INTEGER));
    AutoPtr<AEValueList> tree = TreeOf({registered, copy.Get()});
    ScriptedSource source(1, DSI_PARAM_INPUT, SQL_BIGINT);
    source.Value(int64_t(42));
    EXPECT_EQ("", Bind(*tree, {&source}, {}));
    uint32_t length = 0;
    const void* registeredData = registered->GetInputData(length);
    // Both markers point at the same bytes, so the value is shared. The length 8 is the size of
    // the bound int64_t.
    EXPECT_EQ(registeredData, copy->GetInputData(length));
    EXPECT_EQ(8u, length);
    EXPECT_EQ(SQL_BIGINT, copy->GetMetadata()->GetSqlType());
    // Unlike the value, the metadata is an object of its own for each marker, so the types are
    // equal but the pointers differ.
    EXPECT_NE(registered->GetMetadata(), copy->GetMetadata());
}

TEST_F(ParameterBindingTest, MetadataIsRecomputedFromTheFirstParameterOnInDependencyOrder)
{
    // (? + ?) + ? over INTEGER markers: the first bound DATE, both sums
    // become DATE arithmetic, the inner one first.
    AEParameter* marker = InputMarker(1);
    // Used further down for the tree without parameters; each call makes a new node.
    auto one = [] {
        return SharedPtr<AEValueExpr>(
            new Tavro::SQLEngine::AELiteral(Tavro::SQLEngine::PS_LT_UNSIGNED_INT, tavro_wstring("1"), false, true));
    };
    SharedPtr<AEValueExpr> inner(new Tavro::SQLEngine::AEAdd(Handler(), SharedPtr<AEValueExpr>(marker),
                                                             SharedPtr<AEValueExpr>(InputMarker(2))));
    SharedPtr<AEValueExpr> outer(
        new Tavro::SQLEngine::AEAdd(Handler(), inner, SharedPtr<AEValueExpr>(InputMarker(3))));
    SharedPtr<ProbeLiteral> probe(new ProbeLiteral());
    AutoPtr<AEValueList> tree(new AEValueList());
    tree->AddNode(outer);
    tree->AddNode(probe);
    // Before binding, the sum is typed DOUBLE, which makes the change to DATE visible.
    EXPECT_EQ(SQL_DOUBLE, outer->GetMetadata()->GetSqlType());
    ScriptedSource source(1, DSI_PARAM_INPUT, SQL_TYPE_DATE);
    source.Value(int64_t(1));
    ScriptedSource second(2, DSI_PARAM_INPUT, SQL_INTEGER);
    ScriptedSource third(3, DSI_PARAM_INPUT, SQL_INTEGER);
    // The outer sum derives its type from the inner one. Updated first, it would still see the
    // inner DOUBLE, so the DATE expected of it below shows the order as well as the update.
    EXPECT_EQ("", Bind(*tree, {&source, &second, &third}, {}));
    EXPECT_EQ(SQL_TYPE_DATE, inner->GetMetadata()->GetSqlType());
    EXPECT_EQ(SQL_TYPE_DATE, outer->GetMetadata()->GetSqlType());
    // The probe holds no parameter and depends on none, yet it is updated, because it comes after
    // the first parameter in the tree. The count of exactly 1 also rules out a second pass.
    EXPECT_EQ(1u, probe->m_updates);

    // A tree of no parameter is not updated.
    BindingFactory factory(Context(), false, false);
    AEValueList plain;
    SharedPtr<ProbeLiteral> alone(new ProbeLiteral());
    plain.AddNode(one());
    plain.AddNode(alone);
    factory.UpdateAETrees(&plain);
    EXPECT_EQ(0u, alone->m_updates);

    // Two nodes that depend on each other form a cycle.
    AEValueList cyclic;
    SharedPtr<ProbeLiteral> oneWay(new ProbeLiteral());
    SharedPtr<ProbeLiteral> otherWay(new ProbeLiteral());
    oneWay->m_dependency = otherWay.Get();
    otherWay->m_dependency = oneWay.Get();
    // The cycle is reported although this tree, like the one before, holds no parameter.
    cyclic.AddNode(oneWay);
    cyclic.AddNode(otherWay);
    EXPECT_EQ("4|InvalidAET|ETResultFactoryParameters|",
              FerrowTest::RaisedErrorText([&] { factory.UpdateAETrees(&cyclic); }).substr(0, 39));
}
