// The scalar function, CAST and driver function nodes: children, flags,
// column metadata, equality, log strings, the keep-or-take rule of re-typing
// and the driver's borrowed types.
#include "ae_tree_testing.h"
#include "value_function_testing.h"

#include "Support/Exceptions/ErrorException.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <string>
#include <vector>

using namespace AETreeTesting;
using Tavro::Support::SqlTypeMetadata;

namespace {

using Shared = SharedPtr<AEValueExpr>;

TEST(ScalarFnNodesTest, AFunctionWithoutArgumentListHasNoChild)
{
    AutoPtr<AEScalarFn> now = MakeScalarFn("NOW", SE_FN_NOT_BUILT_IN, AutoPtr<AEValueList>());
    EXPECT_EQ(0u, now->GetChildCount());
    EXPECT_FALSE(now->HasArguments());
    EXPECT_FALSE(now->HasConvertTypeParameter());
    EXPECT_EQ("GetChild", RaisedParameters<SEInvalidOperationException>([&] { now->GetChild(0); }).at(0));
    EXPECT_EQ("AETree/Value/AEScalarFn", RaisedParameters<SEInvalidArgumentException>([&] { now->GetChild(1); }).at(0));
    std::vector<AENode*> dependencies;
    now->GetDirectDependencies(dependencies);
    EXPECT_EQ(std::vector<AENode*>{nullptr}, dependencies);
    EXPECT_TRUE(now->IsEquivalent(&*CloneNode(*now)));

    // Arguments set later are attached once; a second list is refused.
    now->SetArguments(TypedList({"a"}));
    ASSERT_EQ(1u, now->GetChildCount());
    EXPECT_EQ(now.Get(), now->GetChild(0)->GetParent());
    EXPECT_EQ("SetArguments",
              RaisedParameters<SEInvalidOperationException>([&] { now->SetArguments(TypedList({"b"})); }).at(0));
    EXPECT_THROW(now->SetArguments(AutoPtr<AEValueList>()), SEInvalidArgumentException);
    EXPECT_EQ("GetAsCastFn", RaisedParameters<SEInvalidOperationException>([&] { now->GetAsCastFn(); }).at(0));
}

TEST(ScalarFnNodesTest, TheNodeTakesItsTypesAndNamesNoColumn)
{
    std::vector<SqlTypeMetadata*> expected = {MakeType(SQL_VARCHAR).Detach(), MakeType(SQL_INTEGER).Detach(),
                                              MakeType(SQL_INTEGER).Detach()};
    const std::vector<SqlTypeMetadata*> given = expected;
    AutoPtr<Tavro::DSI::DSIColumnMetadata> column(new Tavro::DSI::DSIColumnMetadata());
    column->m_name = tavro_wstring("named");
    column->m_unnamed = false;
    Tavro::DSI::DSIColumnMetadata* givenColumn = column.Get();
    AutoPtr<AEValueList> arguments = TypedList({"a", "b"});
    arguments->AddNode(Shared(new MarkerLeaf()));
    AEScalarFn substring(tavro_wstring("SUBSTRING"), SE_FN_SUBSTRING3, MakeType(SQL_VARCHAR, -1, -1, 12),
                         std::move(column), std::move(arguments), expected);
    EXPECT_TRUE(expected.empty());
    EXPECT_EQ(given, substring.GetExpectedArgMetadata().GetVector());
    EXPECT_EQ(givenColumn, substring.GetColumnMetadata());
    EXPECT_TRUE(substring.IsUnnamed());
    EXPECT_TRUE(substring.GetColumnMetadata()->m_name.IsNull());
    EXPECT_EQ(12u, substring.GetColumnMetadata()->m_charOrBinaryLength);
    EXPECT_EQ(12u, substring.GetColumnSize());
    EXPECT_TRUE(substring.HasConvertTypeParameter());
    EXPECT_TRUE(substring.HasDynamicParameter());
    EXPECT_FALSE(MakeScalarFn("ABS", SE_FN_ABS, TypedList({"a", "b"}))->HasConvertTypeParameter());
    EXPECT_FALSE(MakeScalarFn("ABS", SE_FN_ABS, TypedList({"a", "b"}))->HasDynamicParameter());

    // A copy has types of its own.
    AutoPtr<AEScalarFn> copy = CloneNode(substring);
    ASSERT_EQ(3u, copy->GetExpectedArgMetadata().size());
    EXPECT_NE(given[0], copy->GetExpectedArgMetadata()[0]);
    EXPECT_EQ(SQL_INTEGER, copy->GetExpectedArgMetadata()[2]->GetSqlType());
    EXPECT_TRUE(copy->HasConvertTypeParameter());

    // A result length beyond 32 bits does not fit a column size.
    std::vector<SqlTypeMetadata*> none;
    EXPECT_THROW(AEScalarFn(tavro_wstring("REPEAT"), SE_FN_REPEAT, MakeType(SQL_LONGVARCHAR, -1, -1, 1LL << 33),
                            AutoPtr<Tavro::DSI::DSIColumnMetadata>(), TypedList({"a"}), none),
                 Tavro::Support::ErrorException);
}

TEST(ScalarFnNodesTest, EqualityComparesTheFunctionOnly)
{
    struct EqualityCase
    {
        std::function<AutoPtr<AENode>()> m_left;
        std::function<AutoPtr<AENode>()> m_right;
        bool m_isEqual;
        const char* m_label;
    };
    auto scalar = [](const char* in_name, SEScalarFnID in_id, std::vector<const char*> in_args) {
        return [=] { return AutoPtr<AENode>(MakeScalarFn(in_name, in_id, TypedList(in_args)).Detach()); };
    };
    auto cast = [](const char* in_format) {
        return [=] { return AutoPtr<AENode>(MakeCastFn(TypedList({"a"}), in_format).Detach()); };
    };
    auto custom = [](const char* in_name, std::vector<int16_t> in_inputs) {
        return [=] {
            return AutoPtr<AENode>(new AECustomScalarFn(
                SharedPtr<DSIExtScalarFunction>(new FerrowTest::MemoryScalarFunction(in_name, SQL_INTEGER, 0, in_inputs)),
                TypedList({"a"})));
        };
    };
    const std::vector<EqualityCase> cases = {
        {scalar("ABS", SE_FN_ABS, {"a"}), scalar("ABS", SE_FN_ABS, {"b"}), true, "same id, other arguments"},
        {scalar("ABS", SE_FN_ABS, {"a"}), scalar("ABS", SE_FN_ABS, {}), true, "same id, no arguments"},
        {scalar("ABS", SE_FN_ABS, {"a"}), scalar("ABS", SE_FN_FLOOR, {"a"}), false, "other id"},
        {scalar("myFn", SE_FN_NOT_BUILT_IN, {"a"}), scalar("MYFN", SE_FN_NOT_BUILT_IN, {"a"}), true, "unknown, case"},
        {scalar("myFn", SE_FN_NOT_BUILT_IN, {"a"}), scalar("other", SE_FN_NOT_BUILT_IN, {"a"}), false, "unknown"},
        {scalar("LOWER", SE_FN_LOWER, {"a"}), scalar("lower", SE_FN_LOWER, {"a"}), true, "built-in names"},
        {cast("YYYY"), cast("YYYY"), true, "same format"},
        {cast("YYYY"), cast("yyyy"), false, "format case"},
        {cast(""), scalar("CAST", SE_FN_CAST, {"a"}), false, "cast and scalar"},
        {custom("F", {SQL_INTEGER}), custom("F", {SQL_VARCHAR}), true, "same name, as many inputs"},
        {custom("F", {SQL_INTEGER}), custom("f", {SQL_INTEGER}), false, "custom name case"},
        {custom("F", {SQL_INTEGER}), custom("F", {SQL_INTEGER, SQL_INTEGER}), false, "input count"},
        {custom("F", {SQL_INTEGER}), scalar("F", SE_FN_NOT_BUILT_IN, {"a"}), false, "custom and scalar"},
    };
    for (const EqualityCase& test : cases)
    {
        AutoPtr<AENode> left = test.m_left();
        AutoPtr<AENode> right = test.m_right();
        EXPECT_EQ(test.m_isEqual, left->IsEqual(right.Get())) << test.m_label;
        EXPECT_EQ(test.m_isEqual, right->IsEqual(left.Get())) << test.m_label;
    }
}

TEST(ScalarFnNodesTest, ACastLogsItsFormatQuoted)
{
    EXPECT_EQ("AECastFn: ", MakeCastFn(TypedList({"a"}))->GetLogString().GetAsUTF8());
    EXPECT_EQ("AECastFn: FORMAT: \"a\"\"b\"", MakeCastFn(TypedList({"a"}), "a\"b")->GetLogString().GetAsUTF8());
    AutoPtr<AECastFn> cast = MakeCastFn(TypedList({"a"}), "x");
    cast->SetFormatString(tavro_wstring("YY"));
    EXPECT_EQ("YY", CloneNode(*cast)->GetFormatString().GetAsUTF8());
    EXPECT_EQ("AEScalarFn: ABS", MakeScalarFn("ABS", SE_FN_ABS, TypedList({"a"}))->GetLogString().GetAsUTF8());
}

TEST(ScalarFnNodesTest, ARetypedFunctionKeepsItsTypeWhenOnlyPrecisionOrScaleChanged)
{
    struct KeepCase
    {
        AutoPtr<SqlTypeMetadata> m_fresh;
        bool m_isKept;
        const char* m_label;
    };
    AutoPtr<SqlTypeMetadata> current = MakeType(SQL_DECIMAL, 10, 2, 10);
    KeepCase cases[] = {
        {MakeType(SQL_DECIMAL, 10, 2, 10), true, "the same"},
        {MakeType(SQL_DECIMAL, 10, 5, 10), true, "scale"},
        {MakeType(SQL_DECIMAL, 20, 2, 10), true, "precision"},
        {MakeType(SQL_NUMERIC, 10, 2, 10), false, "type"},
        {MakeType(SQL_DECIMAL, 10, 2, 12), false, "length"},
    };
    for (const KeepCase& test : cases)
    {
        EXPECT_EQ(test.m_isKept, AEScalarFn::KeepsResultType(*current, *test.m_fresh)) << test.m_label;
    }
    AutoPtr<SqlTypeMetadata> signedInteger = MakeType(SQL_INTEGER);
    AutoPtr<SqlTypeMetadata> unsignedInteger = MakeType(SQL_INTEGER, -1, -1, -1, true);
    EXPECT_FALSE(AEScalarFn::KeepsResultType(*signedInteger, *unsignedInteger));
}

TEST(ScalarFnNodesTest, ADriverFunctionBorrowsItsTypes)
{
    auto* function = new FerrowTest::MemoryScalarFunction("ECHO", SQL_WVARCHAR, 64, {SQL_WVARCHAR});
    SharedPtr<DSIExtScalarFunction> shared(function);
    SqlTypeMetadata* driverType = function->GetMetadata();
    {
        AutoPtr<AEValueList> arguments = TypedList({"a"});
        arguments->AddNode(Shared(new MarkerLeaf()));
        AECustomScalarFn echo(shared, std::move(arguments));
        EXPECT_EQ("ECHO", echo.GetScalarFnName().GetAsUTF8());
        EXPECT_EQ("AECustomScalarFn: ECHO", echo.GetLogString().GetAsUTF8());
        EXPECT_EQ(driverType, echo.GetMetadata());
        EXPECT_EQ(&function->GetInputMetadata(), &echo.GetExpectedArgMetadata());
        EXPECT_EQ(64u, echo.GetColumnSize());
        EXPECT_EQ(0, static_cast<int>(echo.GetCollatingCoercibility()));
        EXPECT_TRUE(echo.HasDynamicParameter());
        AutoPtr<AECustomScalarFn> copy = CloneNode(echo);
        EXPECT_EQ(driverType, copy->GetMetadata());
        EXPECT_NE(echo.GetArguments(), copy->GetArguments());
        EXPECT_EQ(copy.Get(), copy->GetArguments()->GetParent());

        AECustomScalarFn niladic(shared, AutoPtr<AEValueList>());
        EXPECT_EQ(0u, niladic.GetChildCount());
        EXPECT_EQ("GetChild", RaisedParameters<SEInvalidOperationException>([&] { niladic.GetChild(0); }).at(0));
        std::vector<AENode*> dependencies;
        niladic.GetDirectDependencies(dependencies);
        EXPECT_EQ(std::vector<AENode*>{nullptr}, dependencies);
    }
    EXPECT_EQ(SQL_WVARCHAR, driverType->GetSqlType());
    EXPECT_EQ(64u, driverType->GetLengthOrIntervalPrecision());
    EXPECT_THROW(AECustomScalarFn(SharedPtr<DSIExtScalarFunction>(), TypedList({"a"})), SEInvalidArgumentException);
}

} // namespace
