// Parameter markers: the type the first GetMetadata infers from where the
// marker stands, the literal-length widening, construction and state, and
// the re-typing of the tree once the application's types are bound.
#include "dml_testing.h"
#include "value_function_testing.h"

#include "SQLEngine/AEBuilder/AEInvalidAetException.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Relational/AETop.h"
#include "SQLEngine/AETree/Value/AEAdd.h"
#include "SQLEngine/AETree/Value/AENegate.h"
#include "SQLEngine/AETree/Value/AEUnaryValues.h"
#include "DSI/DSIParameterLengths.h"
#include "DSI/IParameterMetadata.h"
#include "SQLEngine/DSIExtProcedure.h"
#include "SQLEngine/SEFunctionNames.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

using namespace AETreeTesting;
using FerrowTest::RaisesA;
using Tavro::DSI::DSI_NO_NULLS;
using Tavro::DSI::DSI_NULLABLE;
using Tavro::Support::SqlTypeMetadata;

namespace {

// What SQLDescribeParam reports of a marker.
struct Described
{
    int16_t m_sqlType = 0;
    bool m_isUnsigned = false;
    uint64_t m_length = 0;
    uint64_t m_octetLength = 0;
    // The defaults here and below are what an ordinary marker reports, so expectations that name
    // only a type and its lengths leave them standing.
    Tavro::DSI::DSINullable m_nullable = DSI_NULLABLE;
    Tavro::DSI::DSIParameterType m_parameterType = Tavro::DSI::DSI_PARAM_INPUT;

    // Compares every field, so a case that gets the type right but the octet length or nullability
    // wrong still fails.
    bool operator==(const Described& in_other) const
    {
        return (m_sqlType == in_other.m_sqlType) && (m_isUnsigned == in_other.m_isUnsigned) &&
               (m_length == in_other.m_length) && (m_octetLength == in_other.m_octetLength) &&
               (m_nullable == in_other.m_nullable) && (m_parameterType == in_other.m_parameterType);
    }
};

// GoogleTest finds this operator and prints both sides of a failed comparison in words instead of
// raw bytes.
std::ostream& operator<<(std::ostream& io_stream, const Described& in_described)
{
    return io_stream << "type " << in_described.m_sqlType << (in_described.m_isUnsigned ? " unsigned" : "")
                     << " length " << in_described.m_length << "/" << in_described.m_octetLength << " nullable "
                     << in_described.m_nullable << " parameter type " << in_described.m_parameterType;
}

Described Describe(AEParameter& in_marker)
{
    // Asking for the type comes first because that request makes the marker infer it. The
    // nullability read afterwards can then reflect the inference, as in the INSERT cases, where a
    // marker that starts out nullable ends as not nullable.
    const SqlTypeMetadata& type = *in_marker.GetMetadata();
    return {type.GetSqlType(),     type.IsUnsigned(),       type.GetLengthOrIntervalPrecision(),
            type.GetOctetLength(), in_marker.GetNullable(), in_marker.GetParameterType()};
}

// A type as the factory makes it, unwidened.
Described Plain(int16_t in_sqlType, bool in_isUnsigned = false)
{
    // The lengths are read off a freshly made type instead of being written out, so the
    // expectation follows whatever the factory gives.
    AutoPtr<SqlTypeMetadata> type = MakeType(in_sqlType, -1, -1, -1, in_isUnsigned);
    return {in_sqlType, type->IsUnsigned(), type->GetLengthOrIntervalPrecision(), type->GetOctetLength()};
}

// Keeps the type code and sign of the given type but replaces its lengths, which is how widened
// text is expected: a VARCHAR(10) with both lengths at 4000.
Described Like(const SqlTypeMetadata& in_type, uint64_t in_length, uint64_t in_octetLength,
               Tavro::DSI::DSINullable in_nullable = DSI_NULLABLE)
{
    return {in_type.GetSqlType(), in_type.IsUnsigned(), in_length, in_octetLength, in_nullable};
}

Described Like(const SqlTypeMetadata& in_type)
{
    return Like(in_type, in_type.GetLengthOrIntervalPrecision(), in_type.GetOctetLength());
}

// A marker typed by a text literal: varying text of any length, whatever the
// literal's (without a literal limit to widen it to).
Described VaryingLike(const SqlTypeMetadata& in_literalType)
{
    // Only SQL_WCHAR turns into the wide varying type; any other type code, including one that is
    // already varying, comes out as SQL_VARCHAR.
    const int16_t varying = (SQL_WCHAR == in_literalType.GetSqlType()) ? SQL_WVARCHAR : SQL_VARCHAR;
    return {varying, in_literalType.IsUnsigned(), Tavro::DSI::DSI_UNBOUNDED_TEXT_PARAMETER_LENGTH,
            Tavro::DSI::DSI_UNBOUNDED_TEXT_PARAMETER_LENGTH};
}

// A value over one operand whose kind no sibling rule knows.
class UnlistedParent : public AEUnaryExprT<AEValueExpr, AEValueExpr, SharedPtr<AEValueExpr>>
{
public:
    explicit UnlistedParent(SharedPtr<AEValueExpr> in_operand) : AEUnaryExprT(std::move(in_operand)) {}
    UnlistedParent(const UnlistedParent&) = default;
    void AcceptVisitor(AENodeVisitor& in_visitor) override { in_visitor.DefaultVisit(this); }
    AutoPtr<AENode> Clone() const override { return AutoPtr<AENode>(new UnlistedParent(*this)); }
    // Answers an existing node type although the class is none of the tree's own, so a search that
    // goes by this value finds a parent it has no rule for.
    AENodeType GetNodeType() const override { return AE_NT_VX_BOOLEAN; }
    tavro_wstring GetLogString() const override { return tavro_wstring("UnlistedParent"); }
};

// The tree a case builds and the marker it asks about.
struct Placed
{
    // Owns the tree. The marker beside it is a plain pointer into that tree and is valid only
    // while the root is held.
    AutoPtr<AENode> m_root;
    AEParameter* m_marker;
};

// Takes ownership of a raw node, either fresh from new or detached from its typed pointer, and
// hands it on as the base type.
template <class Node>
AutoPtr<AENode> Root(Node* in_node)
{
    return AutoPtr<AENode>(in_node);
}

class ParameterTest : public DmlTest
{
protected:
    // Looked up on each call rather than stored, because the context is made anew for every case
    // of the long table below.
    ICoercionHandler* Handler() { return m_context->GetCustomBehaviorProvider()->GetCoercionHandler(); }

    AutoPtr<AEComparison> Compare(AutoPtr<AEValueList> in_left, AutoPtr<AEValueList> in_right)
    {
        return AutoPtr<AEComparison>(new AEComparison(m_context, SE_COMP_EQ, std::move(in_left), std::move(in_right)));
    }

    // A column of t, held by its table for the test's length.
    SharedPtr<AEColumn> TColumn(uint16_t in_column)
    {
        // Opened on first use. Resetting the pointer is therefore enough to make the next request
        // open the table again under the current context.
        if (m_t.IsNull())
        {
            m_t = Table(L"t");
        }
        return ColumnOf(*m_t, in_column);
    }

    SqlTypeMetadata& TType(uint16_t in_column) { return *TColumn(in_column)->GetMetadata(); }

    AutoPtr<AETable> m_t;
};

TEST_F(ParameterTest, MarkersTakeTheTypeOfWhereTheyStand)
{
    // One row of the table: a label, the two settings for the context, the tree to build and the
    // description that its marker must give.
    struct Case
    {
        std::string m_name;
        bool m_widen;
        uint32_t m_maxCharLiteral;
        // Both this and the expectation are functions so that they run inside the loop, after the
        // case's own context exists. Values computed while the table is written would belong to
        // the fixture's first context.
        std::function<Placed()> m_place;
        std::function<Described()> m_expected;
    };
    // Built once and captured by its case, so that the tree and the expectation refer to the same
    // type object.
    const Value binary = Typed("b", SQL_VARBINARY, -1, -1, 16);
    // Builds column = ? with the marker on the right, so the marker's sibling is the chosen column
    // of t.
    const auto compareWith = [this](uint16_t in_column) {
        SharedPtr<AEParameter> marker = Marker();
        return Placed{Root(Compare(List({TColumn(in_column)}), List({marker})).Detach()), marker.Get()};
    };
    // Builds an INSERT of one row of markers. in_asked counts places in the row, not columns: with
    // {3, 0} and 0 the answer is the marker under column 3, with 1 the one under column 0.
    const auto inInsert = [this](std::initializer_list<uint16_t> in_listed, size_t in_asked) {
        std::vector<SharedPtr<AEParameter>> markers;
        AutoPtr<AEValueList> row(new AEValueList());
        AutoPtr<AETable> table = Table(L"t");
        // No column list means a value for every column of the table, so the row is then as long
        // as the table is wide.
        const size_t count = (0 == in_listed.size()) ? table->GetColumnCount() : in_listed.size();
        for (size_t i = 0; i < count; ++i)
        {
            // Marker indexes start at one, since the constructor refuses zero.
            markers.push_back(Marker(static_cast<uint16_t>(i + 1)));
            row->AddNode(markers.back());
        }
        // Has to run before the table is moved into the INSERT, because it reads the table to make
        // the column list.
        AutoPtr<AEValueList> listed = Listed(*table, in_listed);
        return Placed{Root(Insert(std::move(table), std::move(listed),
                                  AutoPtr<AERelationalExpr>(new AETableConstructor(std::move(row))))
                               .Detach()),
                      markers[in_asked].Get()};
    };
    const auto top = [this](bool in_isPercent) {
        SharedPtr<AEParameter> marker = Marker();
        return Placed{Root(new AETop(SubQuery({{SQL_INTEGER, "q", "a"}}), marker, in_isPercent)), marker.Get()};
    };
    // The marker is passed a second time as a plain pointer because it may sit in the operand, a
    // WHEN, a THEN or the ELSE; the tree's shared pointers keep it alive.
    const auto simpleCase = [this](Value in_operand, std::vector<std::pair<Value, Value>> in_whens, Value in_else,
                                   AEParameter* in_marker) {
        return Placed{Root(new AESimpleCase(in_operand, SimpleWhens(in_whens), in_else, Handler())), in_marker};
    };

    // Each row reads: label, widening on or off, character literal limit, tree, expected
    // description. A limit of zero goes with types that are expected to keep their own lengths,
    // even where widening is on.
    const std::vector<Case> cases = {
        {"a VARCHAR(10) sibling widened to the character literal limit", true, 4000, [&] { return compareWith(3); },
         [&] { return Like(TType(3), 4000, 4000); }},
        {"a VARCHAR(10) sibling with widening off", false, 4000, [&] { return compareWith(3); },
         [&] { return Like(TType(3)); }},
        {"a wide sibling: octet length is length times two", false, 4000, [&] { return compareWith(4); },
         [&] { return Like(TType(4), 20, 40); }},
        {"a wide sibling widened", true, 4000, [&] { return compareWith(4); },
         [&] { return Like(TType(4), 4000, 8000); }},
        {"a DECIMAL sibling is taken as it is", true, 4000, [&] { return compareWith(1); },
         [&] { return Like(TType(1)); }},
        {"a binary neighbour widened to the binary literal limit (the character one is 4000)", true, 4000,
         [&] {
             SharedPtr<AEParameter> marker = Marker();
             // Binaries are not compared: a row of values beside one.
             return Placed{Root(new AETableConstructor(List({binary, marker}))), marker.Get()};
         },
         [&] { return Like(*binary->GetMetadata(), 100, 100); }},
        {"? + ?", true, 0,
         [&] {
             // Two markers give each other no type to take, so the one asked falls back to a
             // signed INTEGER.
             SharedPtr<AEParameter> marker = Marker();
             return Placed{Root(new AEAdd(Handler(), marker, Marker(2))), marker.Get()};
         },
         [] { return Plain(SQL_INTEGER); }},
        {"SUM(?)", true, 0,
         [&] {
             SharedPtr<AEParameter> marker = Marker();
             return Placed{Root(new AEAggrFunction(SE_FUNCT_SUM, SE_SET_QUANTIFIER_ALL, marker, Handler())),
                           marker.Get()};
         },
         [] { return Plain(SQL_INTEGER); }},
        // Nothing types a selected marker: it is text of any length, which a
        // client binds whatever value it sends.
        {"a lone select item", true, 4000,
         [&] {
             SharedPtr<AEParameter> marker = Marker();
             return Placed{Root(new AEProject(SubQuery({{SQL_VARCHAR, "q", "a"}}), List({marker}))), marker.Get()};
         },
         [] { return VaryingLike(*MakeType(SQL_CHAR)); }},
        {"a renamed select item", true, 4000,
         [&] {
             // The rename stands between the marker and the select list, and the marker must still
             // be treated as selected directly.
             SharedPtr<AEParameter> marker = Marker();
             const Value renamed(new AERename(marker, tavro_wstring("r")));
             return Placed{Root(new AEProject(SubQuery({{SQL_VARCHAR, "q", "a"}}), List({renamed}))), marker.Get()};
         },
         [] { return VaryingLike(*MakeType(SQL_CHAR)); }},
        {"a selected sum of markers stays a number", true, 0,
         [&] {
             // Here the addition is the marker's parent, not the select list, so the rule for
             // arithmetic applies instead of the one that yields text.
             SharedPtr<AEParameter> marker = Marker();
             const Value sum(new AEAdd(Handler(), marker, Marker(2)));
             return Placed{Root(new AEProject(SubQuery({{SQL_VARCHAR, "q", "a"}}), List({sum}))), marker.Get()};
         },
         [] { return Plain(SQL_INTEGER); }},
        {"TOP ?", true, 0, [&] { return top(false); }, [] { return Plain(SQL_BIGINT, true); }},
        {"TOP ? PERCENT", true, 0, [&] { return top(true); }, [] { return Plain(SQL_DOUBLE, true); }},
        {"(?, d) = (1, 2): its own row first", true, 0,
         [&] {
             // Two sources could type this marker: the DECIMAL column beside it or the number
             // facing it on the right. The expectation is the column's type.
             SharedPtr<AEParameter> marker = Marker();
             return Placed{Root(Compare(List({marker, TColumn(1)}), List({Number("1"), Number("2")})).Detach()),
                           marker.Get()};
         },
         [&] { return Like(TType(1)); }},
        {"(i, d) = (?, ?): the second marker takes i's type", true, 0,
         [&] {
             // The marker asked is the second one on the right, yet the expected type is that of
             // column 0 and not of column 1, which stands opposite it.
             SharedPtr<AEParameter> second = Marker(2);
             return Placed{Root(Compare(List({TColumn(0), TColumn(1)}), List({Marker(), second})).Detach()),
                           second.Get()};
         },
         [&] { return Like(TType(0)); }},
        {"INSERT VALUES by position: INTEGER NOT NULL", true, 0, [&] { return inInsert({}, 0); },
         [&] { return Like(TType(0), TColumn(0)->GetColumnSize(), TColumn(0)->GetColumnSize(), DSI_NO_NULLS); }},
        {"INSERT VALUES by position: VARCHAR(10) widened", true, 4000, [&] { return inInsert({}, 3); },
         [&] { return Like(TType(3), 4000, 4000); }},
        {"INSERT VALUES by position: WVARCHAR(20)", true, 0, [&] { return inInsert({}, 4); },
         [&] { return Like(TType(4), 20, 40); }},
        {"INSERT with a column list: the listed VARCHAR(10)", true, 0,
         [&] {
             // The row's first value belongs to column 3, since the list and not the table's order
             // decides. Widening is on, but with a limit of zero the length stays 10.
             return inInsert({3, 0}, 0);
         },
         [&] { return Like(TType(3), 10, 10); }},
        {"INSERT with a column list: the listed INTEGER NOT NULL", true, 0,
         [&] {
             return inInsert({3, 0}, 1);
         },
         [&] { return Like(TType(0), TColumn(0)->GetColumnSize(), TColumn(0)->GetColumnSize(), DSI_NO_NULLS); }},
        {"a SET clause value takes its column's type", true, 4000,
         [&] {
             SharedPtr<AEParameter> marker = Marker();
             return Placed{Root(new AESetClause(TColumn(3), marker)), marker.Get()};
         },
         [&] { return Like(TType(3), 4000, 4000); }},
        {"a built-in function's expected argument, never widened", true, 4000,
         [&] {
             // Widening is on with a limit of 4000, and the expectation is nevertheless the plain
             // VARCHAR as the factory makes it.
             SharedPtr<AEParameter> marker = Marker();
             return Placed{Root(MakeScalarFn("UCASE", SE_FN_UCASE, List({marker})).Detach()), marker.Get()};
         },
         [] { return Like(*MakeType(SQL_VARCHAR)); }},
        // A function's arguments are typed before the call exists: what the
        // marker was asked then gives way to what the call expects.
        {"a function's marker asked while the call is built takes the call's argument type", true, 4000,
         [&] {
             SharedPtr<AEParameter> marker = Marker();
             AutoPtr<AEValueList> arguments = List({marker});
             // The early question is the point of this case: the marker has already answered
             // INTEGER once, and that answer must not stick when the list goes into the call.
             EXPECT_EQ(Plain(SQL_INTEGER), Describe(*marker)) << "before the call";
             return Placed{Root(MakeScalarFn("UCASE", SE_FN_UCASE, std::move(arguments)).Detach()), marker.Get()};
         },
         [] { return Like(*MakeType(SQL_VARCHAR)); }},
        {"a driver function's expected argument", true, 4000,
         [&] {
             SharedPtr<AEParameter> marker = Marker();
             // The marker comes first among the arguments, so its expected type is entry 0 of the
             // function's input metadata.
             return Placed{Root(new AECustomScalarFn(EchoFunction(), List({marker, Literal(PS_LT_CHAR_STR, "'x'")}))),
                           marker.Get()};
         },
         [] { return Like(*EchoFunction()->GetInputMetadata()[0]); }},
        {"a searched CASE takes its ELSE value's type, varying when a text literal gives it", true, 0,
         [&] {
             SharedPtr<AEParameter> marker = Marker();
             // The THEN values are both markers and say nothing about a type, which leaves the
             // ELSE literal as the only source.
             return Placed{Root(new AESearchedCase(SearchedWhens({marker, Marker(2)}), Literal(PS_LT_CHAR_STR, "'x'"),
                                                   Handler())),
                           marker.Get()};
         },
         [] { return VaryingLike(*Literal(PS_LT_CHAR_STR, "'x'")->GetMetadata()); }},
        {"a searched CASE of markers only", true, 0,
         [&] {
             SharedPtr<AEParameter> marker = Marker();
             return Placed{Root(new AESearchedCase(SearchedWhens({marker, Marker(2)}), Value(), Handler())),
                           marker.Get()};
         },
         [] { return Plain(SQL_INTEGER); }},
        {"a simple CASE whose THEN values are markers", true, 0,
         [&] {
             // The marker asked is the THEN value of the second WHEN. The other THEN is a marker
             // too and there is no ELSE, so nothing can give a type.
             SharedPtr<AEParameter> marker = Marker(2);
             return simpleCase(TColumn(0), {{Number("1"), Marker()}, {Number("2"), marker}}, Value(), marker.Get());
         },
         [] { return Plain(SQL_INTEGER); }},
        {"a simple CASE's WHEN value takes the case operand's type", true, 0,
         [&] {
             SharedPtr<AEParameter> marker = Marker();
             // The type comes from the operand being compared, column 1, and not from the THEN
             // value 1 that stands next to the marker.
             return simpleCase(TColumn(1), {{marker, Number("1")}}, Value(), marker.Get());
         },
         [&] { return Like(TType(1)); }},
        {"a simple CASE's ELSE marker takes its THEN values' type, varying when a text literal gives it", true, 0,
         [&] {
             SharedPtr<AEParameter> marker = Marker();
             return simpleCase(TColumn(0), {{Number("1"), Literal(PS_LT_CHAR_STR, "'ab'")}}, marker, marker.Get());
         },
         [] { return VaryingLike(*Literal(PS_LT_CHAR_STR, "'ab'")->GetMetadata()); }},
        {"a marker without parent", true, 4000,
         [&] {
             // The marker hangs directly under a negation that is the root of its tree. It comes
             // out as a signed INTEGER, and the 4000 limit leaves that type alone.
             SharedPtr<AEParameter> marker = Marker();
             return Placed{Root(new AENegate(marker)), marker.Get()};
         },
         [] { return Plain(SQL_INTEGER); }},
    };
    for (const Case& c : cases)
    {
        // The last argument is the binary literal limit, held at 100 for every case so that it can
        // be told apart from the character limit of 4000.
        MakeContext(c.m_widen, c.m_maxCharLiteral, 100);
        // Drops a table opened under the previous context, so that the case and its expectation
        // open t under the new one.
        m_t.Attach(nullptr);
        // Runs before the expectation is computed. Both then use the same table in m_t, so the
        // expected column types are those that the tree was built on.
        Placed placed = c.m_place();
        EXPECT_EQ(c.m_expected(), Describe(*placed.m_marker)) << c.m_name;
        // The tree goes first because its columns were made from the table held in m_t.
        placed.m_root.Attach(nullptr);
        m_t.Attach(nullptr);
    }
}

TEST_F(ParameterTest, AMarkerCaseOperandTakesTheWhenValuesType)
{
    SharedPtr<AEParameter> marker = Marker();
    AESimpleCase simple(marker, SimpleWhens({{Number("1"), Number("7")}, {Number("300000"), Number("8")}}), Value(),
                        Handler());
    // The WHEN values 1 and 300000 are brought to one common type, which must exist before the
    // marker's own type can be measured against it.
    ASSERT_NE(nullptr, simple.GetWhenClauseMetadata());
    EXPECT_EQ(Like(*simple.GetWhenClauseMetadata()), Describe(*marker));
}

// The mend: a marker asked for its type before it is put into any list (a
// PASSING value of a native expression written without a type) has no
// sibling and is INTEGER, where the sibling search used to end the process.
TEST_F(ParameterTest, AMarkerWithoutParentIsASignedInteger)
{
    SharedPtr<AEParameter> marker = Marker();
    EXPECT_EQ(Plain(SQL_INTEGER), Describe(*marker));
}

TEST_F(ParameterTest, AnUnknownParentKindRaisesAndTheNextRequestInfersAgain)
{
    SharedPtr<AEParameter> marker = Marker();
    // Putting the marker under this parent is what makes the inference fail; by itself it would be
    // an INTEGER.
    UnlistedParent parent(marker);
    EXPECT_TRUE(RaisesA<AEInvalidAetException>([&] { marker->GetMetadata(); }));
    // The same request again: had the failed attempt left a type behind, this one would answer
    // instead of raising.
    EXPECT_TRUE(RaisesA<AEInvalidAetException>([&] { marker->GetMetadata(); })) << "nothing was kept";
    // Out of that parent the marker is typed on the next request.
    marker->SetParent(nullptr);
    // With the parent gone the marker is in the same state as one never placed, and the earlier
    // failures do not stand in the way.
    EXPECT_EQ(Plain(SQL_INTEGER), Describe(*marker));
    // Undoes the detachment above, so that the marker's parent pointer and the operand held by the
    // parent agree again when both are destroyed.
    marker->SetParent(&parent);
}

TEST_F(ParameterTest, AFunctionArgumentWithoutAnExpectedTypeIsRefused)
{
    SharedPtr<AEParameter> marker = Marker();
    // Made without arguments, the function expects no argument types.
    AutoPtr<AEScalarFn> function = MakeScalarFn("UCASE", SE_FN_UCASE, AutoPtr<AEValueList>());
    // The arguments arrive after construction, so the marker has a function for a parent but no
    // expected type at its position.
    function->SetArguments(List({marker}));
    EXPECT_TRUE(RaisesA<AEInvalidAetException>([&] { marker->GetMetadata(); }));
}

TEST_F(ParameterTest, AProcedureArgumentTakesTheDeclaredParameterItStandsFor)
{
    struct Case
    {
        const wchar_t* m_procedure;
        // Tells whether the call is written with a leading "? =", in which case position 0 is the
        // marker for the result.
        bool m_isWrittenWithReturnValue;
        // Counts markers from zero, the result marker included, so it is not always the index of a
        // declared parameter. For plain with a result marker, position 1 means the first
        // parameter, a.
        size_t m_position;
        int16_t m_sqlType;
        Tavro::DSI::DSIParameterType m_parameterType;
        // Empty where the marker stands for nothing declared; the loop then also expects it to
        // call itself unnamed.
        std::string m_name;
    };
    using Tavro::DSI::DSI_PARAM_INPUT;
    // The declarations decide how positions shift. plain declares a and b, returning declares
    // result and a, so position 0 without a result marker is a in both, although a is the second
    // entry of returning.
    const std::vector<Case> cases = {
        // {? = call plain(?, ?)}: the first marker is an output the procedure
        // does not declare, the next one its first parameter.
        {L"plain", true, 0, SQL_INTEGER, Tavro::DSI::DSI_PARAM_OUTPUT, ""},
        {L"plain", true, 1, SQL_INTEGER, DSI_PARAM_INPUT, "a"},
        {L"plain", true, 2, SQL_VARCHAR, DSI_PARAM_INPUT, "b"},
        {L"plain", false, 1, SQL_VARCHAR, DSI_PARAM_INPUT, "b"},
        {L"returning", true, 0, SQL_DOUBLE, Tavro::DSI::DSI_PARAM_RETURN_VALUE, "result"},
        {L"returning", true, 1, SQL_VARCHAR, DSI_PARAM_INPUT, "a"},
        // {call returning(?)}: the declared return value is passed over.
        {L"returning", false, 0, SQL_VARCHAR, DSI_PARAM_INPUT, "a"},
    };
    for (const Case& c : cases)
    {
        SharedPtr<Tavro::SQLEngine::DSIExtProcedure> procedure =
            m_engine->OpenProcedure(tavro_wstring(L"SPARK"), tavro_wstring(L"default"), tavro_wstring(c.m_procedure));
        // Holds one type for each declared parameter in declaration order, a return value
        // included. The entries are plain pointers, so the vector owns none of the types.
        std::vector<SqlTypeMetadata*> expected;
        for (Tavro::DSI::IParameterMetadata* parameter : *procedure->GetParameters())
        {
            expected.push_back(parameter->GetMetadata());
        }
        SharedPtr<AEParameter> marker = Marker();
        marker->TypeAsProcedureArgument(c.m_position, c.m_isWrittenWithReturnValue, *procedure, expected);
        const std::string label = tavro_wstring(c.m_procedure).GetAsUTF8() + " at " + std::to_string(c.m_position);
        EXPECT_EQ(c.m_sqlType, marker->GetMetadata()->GetSqlType()) << label;
        EXPECT_EQ(c.m_parameterType, marker->GetParameterType()) << label;
        tavro_wstring name;
        marker->GetName(name);
        EXPECT_EQ(c.m_name, name.GetAsUTF8()) << label;
        EXPECT_EQ(c.m_name.empty(), marker->IsUnnamed()) << label;
    }

    // A position without a declared parameter, or a shorter list of expected
    // types, is refused.
    SharedPtr<Tavro::SQLEngine::DSIExtProcedure> plain =
        m_engine->OpenProcedure(tavro_wstring(L"SPARK"), tavro_wstring(L"default"), tavro_wstring(L"plain"));
    std::vector<SqlTypeMetadata*> expected;
    for (Tavro::DSI::IParameterMetadata* parameter : *plain->GetParameters())
    {
        expected.push_back(parameter->GetMetadata());
    }
    SharedPtr<AEParameter> marker = Marker();
    // plain declares two parameters, so without a result marker the valid positions are 0 and 1,
    // and 2 is the first one past the end.
    EXPECT_TRUE(RaisesA<AEInvalidAetException>([&] { marker->TypeAsProcedureArgument(2, false, *plain, expected); }));
    // Leaves one expected type for two declared parameters. Position 1 is still declared, but its
    // type is now missing, which has to be refused just the same.
    expected.pop_back();
    EXPECT_TRUE(RaisesA<AEInvalidAetException>([&] { marker->TypeAsProcedureArgument(1, false, *plain, expected); }));
}

TEST_F(ParameterTest, ConstructionChecksTheIndexAndReadsTheContext)
{
    // Zero is refused with either flag, while 65535 is refused only for an ordinary marker: as a
    // static default it is accepted just below.
    for (const auto& refused : std::vector<std::pair<uint16_t, bool>>{{0, false}, {0, true}, {65535, false}})
    {
        // The first parameter of the exception names the source that raised it, which shows that
        // the constructor itself made the check.
        EXPECT_EQ("AETree/Value/AEParameter", RaisedParameters<SEInvalidArgumentException>([&] {
                                                  AEParameter(refused.first, refused.second, m_context);
                                              }).at(0))
            << refused.first;
    }
    AEParameter staticDefault(65535, true, m_context);
    EXPECT_TRUE(staticDefault.IsStaticDefault());
    EXPECT_TRUE(staticDefault.UseDefaultValue());
    // The highest index an ordinary marker can have, one below the value kept for static defaults.
    AEParameter marker(65534, false, m_context);
    EXPECT_FALSE(marker.IsStaticDefault());
    EXPECT_EQ(Tavro::DSI::DSI_PARAM_INPUT, marker.GetParameterType());
    EXPECT_EQ(DSI_NULLABLE, marker.GetNullable());
    EXPECT_FALSE(marker.HasDefaultValue());
    EXPECT_TRUE(marker.HasDynamicParameter());
    EXPECT_EQ(0, marker.GetColumnMetadata()->m_collatingCoercibility);
    EXPECT_EQ("AEParameter", marker.GetLogString().GetAsUTF8());
}

TEST_F(ParameterTest, TheValueCannotBeReadWhileItVariesDuringExecution)
{
    AEParameter marker(1, false, m_context);
    int32_t value = 5;
    // The marker keeps the address and does not copy the data: the check at the end of the test
    // expects the same pointer back.
    marker.SetInputData(&value, sizeof(value));
    marker.SetValueVariesDuringExecution(true);
    uint32_t length = 0;
    // Both reads depend on the parameter's value, so both must raise while the flag is set.
    for (const std::function<void()>& read :
         std::vector<std::function<void()>>{[&] { marker.GetInputData(length); }, [&] { marker.UseDefaultValue(); }})
    {
        EXPECT_EQ(std::vector<std::string>{"CannotQueryParameterValueDuringPassdown"}, RaisedSqlError(read));
    }
    // Clearing the flag is enough to make the value readable again; the buffer and length set
    // earlier have survived.
    marker.SetValueVariesDuringExecution(false);
    EXPECT_EQ(&value, marker.GetInputData(length));
    EXPECT_EQ(sizeof(value), length);
}

TEST_F(ParameterTest, BindingATypeReplacesTheInferredOneAndSizesTheColumn)
{
    AEParameter marker(1, false, m_context);
    // Kept as an address, so that the check after the refused call can tell the old object from an
    // equal new one.
    SqlTypeMetadata* inferred = marker.GetMetadata();
    EXPECT_TRUE(RaisesA<SEInvalidArgumentException>([&] { marker.SetMetadata(AutoPtr<SqlTypeMetadata>()); }));
    EXPECT_EQ(inferred, marker.GetMetadata()) << "a null type keeps the old one";

    AutoPtr<SqlTypeMetadata> bound = MakeType(SQL_VARCHAR);
    // Set before the type is handed over, since the column's length is taken from it when it is
    // bound: 300 here must appear as 300 there.
    bound->SetLengthOrIntervalPrecision(300);
    marker.SetMetadata(std::move(bound));
    EXPECT_EQ(SQL_VARCHAR, marker.GetMetadata()->GetSqlType());
    EXPECT_EQ(300u, marker.GetColumnMetadata()->m_charOrBinaryLength);

    AutoPtr<SqlTypeMetadata> huge = MakeType(SQL_LONGVARBINARY);
    // 4294967296 is one more than an unsigned 32-bit number can hold, so the length cannot be
    // converted for the column and the binding raises.
    huge->SetLengthOrIntervalPrecision(uint64_t(1) << 32);
    // Remembered before the move, because the smart pointer can no longer be asked for the address
    // afterwards.
    SqlTypeMetadata* hugeType = huge.Get();
    const std::optional<Tavro::Support::ErrorException> error =
        FerrowTest::Raised([&] { marker.SetMetadata(std::move(huge)); });
    ASSERT_TRUE(error);
    EXPECT_EQ("NumberCastError", error->GetMessageKeyOrText().GetAsUTF8());
    EXPECT_EQ(hugeType, marker.GetMetadata()) << "the type was taken before the length was checked";
}

TEST_F(ParameterTest, EqualityIsByIndexAndParameterTypeAndACloneSharesTheBuffers)
{
    AEParameter marker(2, false, m_context);
    // Same index but a different flag, and soon a different type as well; the two must still count
    // as equal.
    AEParameter sameIndex(2, true, m_context);
    sameIndex.SetMetadata(MakeType(SQL_VARCHAR));
    EXPECT_TRUE(marker.IsEqual(&sameIndex)) << "whatever their types";
    EXPECT_FALSE(marker.IsEqual(&*CloneNode(AEParameter(3, false, m_context))));
    // A number written with the same digit as the marker's index: the kind of node has to match
    // too.
    EXPECT_FALSE(marker.IsEqual(&*Number("2")));

    int32_t input = 7;
    int32_t output = 0;
    marker.SetInputData(&input, sizeof(input));
    // The cast only supplies an address to compare. Nothing in this test reads or writes through
    // it as SqlData.
    marker.SetOutputData(reinterpret_cast<Tavro::Support::SqlData*>(&output));
    // Cloned after both buffers are set, so the checks below show that the clone points at the
    // caller's memory and not at copies.
    AutoPtr<AEParameter> clone = CloneNode(marker);
    uint32_t length = 0;
    EXPECT_EQ(&input, clone->GetInputData(length));
    EXPECT_EQ(sizeof(input), length);
    EXPECT_EQ(marker.GetOutputData(), clone->GetOutputData());
    EXPECT_TRUE(clone->IsEqual(&marker));
}

// The execution layer's binding: the bound types replace the markers', then
// every node after the first marker recomputes its type, in dependency order.
void Rebind(AENode& io_root, DSIExtDataEngineContext& in_context)
{
    std::vector<AENode*> order;
    // A std::function because the lambda has to call itself. It lists what a node depends on
    // before the node, so the root comes last. Visited nodes are not remembered: one reached by
    // two paths is listed, and later updated, twice.
    std::function<void(AENode*)> collect = [&](AENode* in_node) {
        std::vector<AENode*> dependencies;
        in_node->GetDirectDependencies(dependencies);
        for (AENode* dependency : dependencies)
        {
            collect(dependency);
        }
        order.push_back(in_node);
    };
    collect(&io_root);
    bool isAfterMarker = false;
    for (AENode* node : order)
    {
        // Nodes listed before the first marker cannot depend on it and keep their types. For -(i +
        // ?) listed as i, ?, sum, negation, only the sum and the negation are recomputed, in that
        // order.
        if (isAfterMarker)
        {
            node->UpdateMetadata(&in_context);
        }
        // Set after the update step, so the first marker is not itself recomputed and keeps the
        // type just bound to it. A later marker in the list is updated like any other node.
        isAfterMarker = isAfterMarker || (AE_NT_VX_PARAMETER == node->GetNodeType());
    }
}

TEST_F(ParameterTest, BoundTypesReachTheNodesThatDependOnTheMarkers)
{
    // i + ?, the marker bound to DECIMAL(10,2).
    SharedPtr<AEParameter> addend = Marker();
    SharedPtr<AEValueExpr> sum(new AEAdd(Handler(), TColumn(0), addend));
    SharedPtr<AEValueExpr> negated(new AENegate(sum));
    EXPECT_EQ(SQL_INTEGER, addend->GetMetadata()->GetSqlType());
    const int16_t before = sum->GetMetadata()->GetSqlType();
    // The later checks look for DECIMAL, so the sum must not have that type already.
    ASSERT_NE(SQL_DECIMAL, before);
    EXPECT_EQ(before, negated->GetMetadata()->GetSqlType());
    AutoPtr<SqlTypeMetadata> decimal = MakeType(SQL_DECIMAL);
    decimal->SetPrecision(10);
    decimal->SetScale(2);
    // Changes the marker's type; the sum and the negation above it are brought up to date by the
    // pass that follows.
    addend->SetMetadata(std::move(decimal));
    Rebind(*negated, *m_context);
    EXPECT_EQ(SQL_DECIMAL, sum->GetMetadata()->GetSqlType());
    // The integer column adds no decimal places, so the sum keeps the two that the bound type has.
    EXPECT_EQ(2, sum->GetMetadata()->GetScale());
    EXPECT_EQ(SQL_DECIMAL, negated->GetMetadata()->GetSqlType()) << "the negation follows the sum";

    // CASE ? WHEN 'x' THEN 1 END, the marker bound to VARCHAR(30).
    SharedPtr<AEParameter> operand = Marker();
    // No ELSE is given, and the THEN value is a number, so the WHEN literal is the only text from
    // which the operand can take its type.
    AESimpleCase simple(operand, SimpleWhens({{Literal(PS_LT_CHAR_STR, "'x'"), Number("1")}}), Value(), Handler());
    // Before: varying text of any length, as the WHEN literal types it.
    EXPECT_EQ(SQL_VARCHAR, operand->GetMetadata()->GetSqlType());
    EXPECT_EQ(Tavro::DSI::DSI_UNBOUNDED_TEXT_PARAMETER_LENGTH, operand->GetMetadata()->GetLengthOrIntervalPrecision());
    AutoPtr<SqlTypeMetadata> text = MakeType(SQL_VARCHAR);
    text->SetLengthOrIntervalPrecision(30);
    operand->SetMetadata(std::move(text));
    Rebind(simple, *m_context);
    // Entry 0 belongs to the only WHEN, the comparison of the operand with 'x'.
    EXPECT_EQ(SQL_VARCHAR, simple.GetComparisonMetadata()[0]->GetSqlType());
    // The literal is one character long and the bound type 30, so a comparison type that fits both
    // has length 30; it also shows that the unbounded length from before the binding is gone.
    EXPECT_EQ(30u, simple.GetComparisonMetadata()[0]->GetLengthOrIntervalPrecision());
}

} // namespace
