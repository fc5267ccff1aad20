// The CASE nodes: result types from their THEN and ELSE values, the simple
// CASE's comparison types and WHEN-value type, re-typing by setters, and
// copies typed anew.
#include "ae_tree_testing.h"
#include "MemoryEngineContext.h"
#include "value_function_testing.h"

#include "SQLEngine/AETree/AEMetadataUtils.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AENull.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/DSIExtCoercionHandler.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <string>
#include <vector>

using namespace AETreeTesting;
using Tavro::Support::SqlTypeMetadata;

namespace {

using Shared = SharedPtr<AEValueExpr>;

// Shared by the tests of this file, and passed by address to each CASE node. Being static, it
// outlives the nodes built in the tests. As it declines, the result types checked below come from
// the engine's own rules.
DSIExtCoercionHandler s_declining;

Shared Integer(const char* in_text) { return Shared(new AELiteral(PS_LT_UNSIGNED_INT, tavro_wstring(in_text), false, true)); }
// The text is given with its SQL quotes, which do not count towards the length: 'abc' has size 3
// in the sizing test.
Shared Text(const char* in_text) { return Shared(new AELiteral(PS_LT_CHAR_STR, tavro_wstring(in_text), false, true)); }

TEST(CaseNodesTest, NullResultsGiveWayToTheOthers)
{
    Shared one = Integer("1");
    // The THEN value is NULL and the ELSE value is 1, so only the literal is left to decide the
    // type.
    AESearchedCase nullThenOne(SearchedWhens({NullValue()}), one, &s_declining);
    EXPECT_EQ(one->GetMetadata()->GetSqlType(), nullThenOne.GetMetadata()->GetSqlType());
    // Equal type but a different object: the CASE keeps metadata of its own and does not hand out
    // the literal's.
    EXPECT_NE(one->GetMetadata(), nullThenOne.GetMetadata());
    EXPECT_TRUE(nullThenOne.IsUnnamed());

    Shared firstNull = NullValue();
    // When nothing but NULLs is left, the CASE takes the type of a NULL, again as an object of its
    // own.
    AESearchedCase allNull(SearchedWhens({firstNull, NullValue()}), NullValue(), &s_declining);
    EXPECT_EQ(firstNull->GetMetadata()->GetSqlType(), allNull.GetMetadata()->GetSqlType());
    EXPECT_NE(firstNull->GetMetadata(), allNull.GetMetadata());
    // An empty Shared() stands for a CASE without ELSE. A single NULL result then gives SQL_WCHAR.
    AESearchedCase onlyNull(SearchedWhens({NullValue()}), Shared(), &s_declining);
    EXPECT_EQ(SQL_WCHAR, onlyNull.GetMetadata()->GetSqlType());
}

TEST(CaseNodesTest, ASingleLiteralSizesTheColumnByItsTextAndAColumnByItsOwn)
{
    // After the NULL is dropped one result remains, so no union is formed and the size is that of
    // the literal, 3 characters without the quotes.
    AESearchedCase literal(SearchedWhens({NullValue(), Text("'abc'")}), Shared(), &s_declining);
    EXPECT_EQ(3u, literal.GetColumnMetadata()->m_charOrBinaryLength);
    EXPECT_EQ(3u, literal.GetColumnSize());

    Shared column = Typed("c", SQL_VARCHAR, -1, -1, 40);
    // The column gets a real name so that the IsUnnamed() check below means something: the CASE
    // takes the column's length of 40 and its type, but not its name.
    column->GetColumnMetadata()->m_name = tavro_wstring("c");
    column->GetColumnMetadata()->m_unnamed = false;
    AESearchedCase columnOnly(SearchedWhens({NullValue()}), column, &s_declining);
    EXPECT_EQ(40u, columnOnly.GetColumnMetadata()->m_charOrBinaryLength);
    EXPECT_TRUE(columnOnly.IsUnnamed());
    EXPECT_EQ(SQL_VARCHAR, columnOnly.GetMetadata()->GetSqlType());
}

TEST(CaseNodesTest, SeveralResultsTakeTheirUnionType)
{
    Shared integer = Typed("i", SQL_INTEGER);
    Shared real = Typed("d", SQL_DOUBLE);
    AESearchedCase mixed(SearchedWhens({integer, NullValue()}), real, &s_declining);
    AutoPtr<SqlTypeMetadata> unionType;
    AutoPtr<Tavro::DSI::DSIColumnMetadata> unionColumn;
    // The reference union is built from the two typed values only. The CASE also has a NULL
    // between them, so equal results show that the NULL had no influence on type or column
    // attributes.
    AEMetadataUtils::CoerceMetadataForUnion(s_declining, {integer.Get(), real.Get()}, unionType, unionColumn);
    EXPECT_EQ(unionType->GetSqlType(), mixed.GetMetadata()->GetSqlType());
    EXPECT_EQ(*unionColumn, *mixed.GetColumnMetadata());

    // The expected list is the message key followed by its parameter, which names the THEN type
    // first and the ELSE type second.
    EXPECT_EQ((std::vector<std::string>{"IncompatibleColumnTypes",
                                        "(" + TypeName(SQL_INTEGER) + ", " + TypeName(SQL_TYPE_DATE) + ")"}),
              RaisedSqlError([&] {
                  // The temporary is enough, because the result type is worked out in the
                  // constructor and the error is raised there.
                  AESearchedCase(SearchedWhens({Typed("i", SQL_INTEGER)}), Typed("d", SQL_TYPE_DATE), &s_declining);
              }));
}

TEST(CaseNodesTest, ASearchedCaseRetypesOnlyWhenAnElseValueIsSet)
{
    Shared then = Typed("t", SQL_INTEGER);
    AESearchedCase searched(SearchedWhens({then}), Shared(), &s_declining);
    // Asking for or taking an ELSE value that is not there is an invalid operation, and its first
    // parameter names the method. Callers can check HasElseClause() first.
    EXPECT_EQ("GetElseClause", RaisedParameters<SEInvalidOperationException>([&] { searched.GetElseClause(); }).at(0));
    EXPECT_EQ("TakeElseClause", RaisedParameters<SEInvalidOperationException>([&] { searched.TakeElseClause(); }).at(0));
    // An empty value is a bad argument and not a bad state, so the exception type differs from the
    // two above.
    EXPECT_THROW(searched.SetElseClause(Shared()), SEInvalidArgumentException);

    // Setting the ELSE value forms the result type anew: INTEGER from the THEN value and DOUBLE
    // from the ELSE value give DOUBLE. The new value becomes the second child and gets the CASE as
    // its parent.
    searched.SetElseClause(Typed("e", SQL_DOUBLE));
    EXPECT_EQ(2u, searched.GetChildCount());
    EXPECT_EQ(&searched, searched.GetElseClause()->GetParent());
    EXPECT_EQ(SQL_DOUBLE, searched.GetMetadata()->GetSqlType());
    // A present ELSE value is not replaced; it must be taken out before another is set.
    EXPECT_EQ("SetElseClause",
              RaisedParameters<SEInvalidOperationException>([&] { searched.SetElseClause(Typed("f", 4)); }).at(0));
    std::vector<AENode*> dependencies;
    searched.GetDirectDependencies(dependencies);
    EXPECT_EQ((std::vector<AENode*>{searched.GetWhenClauseList(), searched.GetElseClause()}), dependencies);

    // The taken value belongs to the caller and is dropped here at the end of the statement. Only
    // the INTEGER result remains, yet the type stays DOUBLE, because taking does not type the CASE
    // again.
    EXPECT_EQ("e", searched.TakeElseClause()->GetLogString().GetAsUTF8());
    EXPECT_FALSE(searched.HasElseClause());
    EXPECT_EQ(SQL_DOUBLE, searched.GetMetadata()->GetSqlType());
}

TEST(CaseNodesTest, AWhenClauseAnswersForItsThenValue)
{
    Shared when = Typed("w", SQL_SMALLINT);
    Shared then = Typed("t", SQL_DOUBLE);
    AESimpleWhenClause clause(when, then);
    // The pointers are the same, so the clause forwards to its THEN value and keeps no copy.
    EXPECT_EQ(then->GetMetadata(), clause.GetMetadata());
    EXPECT_EQ(then->GetColumnMetadata(), clause.GetColumnMetadata());
    std::vector<AENode*> dependencies;
    clause.GetDirectDependencies(dependencies);
    // Only the THEN value counts as a direct dependency; the WHEN value is left out.
    EXPECT_EQ(std::vector<AENode*>{then.Get()}, dependencies);
    // A clause has no comparison type by itself. It gets one when it becomes part of a simple
    // CASE.
    EXPECT_EQ(nullptr, clause.GetComparisonMetadata());
    EXPECT_EQ(when.Get(), clause.GetWhenValue());

    // The right operand is the THEN value. With it gone, the clause has nothing to answer for, and
    // both metadata methods raise an error instead of returning null.
    clause.TakeRightOperand();
    EXPECT_EQ("GetMetadata", RaisedParameters<SEInvalidOperationException>([&] { clause.GetMetadata(); }).at(0));
    EXPECT_EQ("GetColumnMetadata",
              RaisedParameters<SEInvalidOperationException>([&] { clause.GetColumnMetadata(); }).at(0));
}

TEST(CaseNodesTest, ASimpleCaseComparesEachWhenValueInItsOwnType)
{
    // The raw pointer is kept next to the shared one so that the operand can be given other types
    // after the CASE has been built around it.
    TypedLeaf* operand = new TypedLeaf("o");
    Shared sharedOperand(operand);
    operand->Typed(SQL_INTEGER);
    // The second clause has a NULL as WHEN value, so its comparison type follows the operand
    // alone. That makes index 1 the one to watch when the operand changes type below.
    AESimpleCase simple(sharedOperand,
                        SimpleWhens({{Typed("w", SQL_DOUBLE), Typed("t", SQL_INTEGER)}, {NullValue(), Typed("u", SQL_INTEGER)}}),
                        Shared(), &s_declining);
    ASSERT_EQ(2u, simple.GetComparisonMetadata().size());
    ASSERT_EQ(2u, simple.GetComparisonColumnMetadata().size());
    AutoPtr<SqlTypeMetadata> expected = AEMetadataUtils::CoerceComparisonType(MakeType(SQL_INTEGER).Get(),
                                                                              MakeType(SQL_DOUBLE).Get(), false, false);
    EXPECT_EQ(expected->GetSqlType(), simple.GetComparisonMetadata()[0]->GetSqlType());
    // A NULL WHEN value compares in the operand's type.
    EXPECT_EQ(SQL_INTEGER, simple.GetComparisonMetadata()[1]->GetSqlType());
    AEValueList& whens = *simple.GetWhenClauseList();
    for (size_t i = 0; i < 2; ++i)
    {
        // The clauses point to the very objects the CASE lists, at the same index, so one update
        // of the CASE reaches both.
        EXPECT_EQ(simple.GetComparisonMetadata()[i],
                  whens.GetChild(i)->GetAsValueExpr()->GetAsSimpleWhenClause()->GetComparisonMetadata());
    }

    // Setting the ELSE value and updating the types compare anew; taking the
    // ELSE value leaves everything as it was.
    operand->Typed(SQL_BIGINT);
    // The CASE is not told when its operand changes type: it still compares in INTEGER although
    // the operand is now BIGINT.
    EXPECT_EQ(SQL_INTEGER, simple.GetComparisonMetadata()[1]->GetSqlType());
    simple.SetElseClause(Typed("e", SQL_INTEGER));
    EXPECT_EQ(SQL_BIGINT, simple.GetComparisonMetadata()[1]->GetSqlType());
    operand->Typed(SQL_SMALLINT);
    // The operand is SMALLINT by now, but taking the ELSE value types nothing anew, so the
    // comparison stays BIGINT.
    simple.TakeElseClause();
    EXPECT_EQ(SQL_BIGINT, simple.GetComparisonMetadata()[1]->GetSqlType());
    EXPECT_EQ(SQL_INTEGER, simple.GetMetadata()->GetSqlType());

    // Without its operand the CASE cannot be typed; set again, it is.
    Shared taken = simple.TakeCaseOperand();
    EXPECT_EQ("GetCaseOperand", RaisedParameters<SEInvalidOperationException>([&] { simple.GetCaseOperand(); }).at(0));
    EXPECT_EQ("TakeCaseOperand", RaisedParameters<SEInvalidOperationException>([&] { simple.TakeCaseOperand(); }).at(0));
    // Setting the operand forms the comparison types again, so the NULL clause now follows the new
    // operand and compares in DOUBLE.
    simple.SetCaseOperand(Typed("p", SQL_DOUBLE));
    EXPECT_EQ(SQL_DOUBLE, simple.GetComparisonMetadata()[1]->GetSqlType());
    EXPECT_EQ("SetCaseOperand",
              RaisedParameters<SEInvalidOperationException>([&] { simple.SetCaseOperand(taken); }).at(0));
    // The ELSE value was taken above, which leaves the operand and the WHEN list as children 0 and
    // 1; index 2 is out of range.
    EXPECT_THROW(simple.GetChild(2), SEInvalidArgumentException);

    // Operands that cannot be compared are refused.
    EXPECT_EQ("CompareBinaryTypesNotSupported", RaisedSqlError([] {
                  AESimpleCase(Typed("o", SQL_INTEGER), SimpleWhens({{Typed("w", SQL_VARBINARY), Typed("t", 4)}}),
                               Shared(), &s_declining);
              }).at(0));
}

TEST(CaseNodesTest, ACopyOfASimpleCaseHasComparisonTypesOfItsOwn)
{
    AESimpleCase simple(Typed("o", SQL_INTEGER), SimpleWhens({{Typed("w", SQL_SMALLINT), Typed("t", SQL_INTEGER)}}),
                        Typed("e", SQL_INTEGER), &s_declining);
    // Asked for before the copy is made, so that the original already holds a computed type and
    // the checks below can show that the copy does not share it.
    SqlTypeMetadata* whenType = simple.GetWhenClauseMetadata();
    ASSERT_NE(nullptr, whenType);
    AutoPtr<AESimpleCase> copy = CloneNode(simple);
    ASSERT_EQ(1u, copy->GetComparisonMetadata().size());
    EXPECT_NE(simple.GetComparisonMetadata()[0], copy->GetComparisonMetadata()[0]);
    EXPECT_EQ(simple.GetComparisonMetadata()[0]->GetSqlType(), copy->GetComparisonMetadata()[0]->GetSqlType());
    AESimpleWhenClause* copiedClause = copy->GetWhenClauseList()->GetChild(0)->GetAsValueExpr()->GetAsSimpleWhenClause();
    // The copied clause must point to the copy's comparison type; a pointer into the original
    // would tie the copy to the original's lifetime.
    EXPECT_EQ(copy->GetComparisonMetadata()[0], copiedClause->GetComparisonMetadata());
    EXPECT_NE(simple.GetMetadata(), copy->GetMetadata());
    EXPECT_EQ(SQL_INTEGER, copy->GetMetadata()->GetSqlType());
    SqlTypeMetadata* copiedWhenType = copy->GetWhenClauseMetadata();
    ASSERT_NE(nullptr, copiedWhenType);
    EXPECT_NE(whenType, copiedWhenType);
    EXPECT_EQ(whenType->GetSqlType(), copiedWhenType->GetSqlType());
    // Kept once computed.
    EXPECT_EQ(copiedWhenType, copy->GetWhenClauseMetadata());
}

// A parameter marker typed for the test, counting the questions for its type.
class CountingParameter : public AEParameter
{
public:
    explicit CountingParameter(DSIExtDataEngineContext* in_context) : AEParameter(1, false, in_context)
    {
        // DOUBLE differs from the types of the other WHEN values, so a marker that was wrongly
        // folded in could show in the resulting type.
        SetMetadata(MakeType(SQL_DOUBLE));
    }
    SqlTypeMetadata* GetMetadata() override
    {
        // Counts the question and then answers as the base class does, so the CASE behaves as with
        // any other marker.
        ++m_asked;
        return AEParameter::GetMetadata();
    }
    int m_asked = 0;
};

TEST(CaseNodesTest, TheWhenValueTypeFoldsTheWhenValuesButTheMarkers)
{
    FerrowTest::MemoryEngineContext engine;
    CountingParameter* marker = new CountingParameter(engine.Get());
    Shared sharedMarker(marker);
    AESimpleCase simple(Typed("o", SQL_INTEGER),
                        SimpleWhens({{Typed("a", SQL_SMALLINT), Typed("t", 4)},
                                     {sharedMarker, Typed("u", 4)},
                                     {Typed("b", SQL_INTEGER), Typed("v", 4)}}),
                        Shared(), &s_declining);
    // Building the CASE may ask the marker for its type, so the count starts again here and covers
    // GetWhenClauseMetadata() alone.
    marker->m_asked = 0;
    SqlTypeMetadata* whenType = simple.GetWhenClauseMetadata();
    ASSERT_NE(nullptr, whenType);
    // Repeats the fold by hand: SMALLINT is combined with itself first, then INTEGER with that
    // result. The marker between the two values adds no step.
    AutoPtr<SqlTypeMetadata> expected = AEMetadataUtils::CoerceComparisonType(
        MakeType(SQL_INTEGER).Get(), AEMetadataUtils::CoerceComparisonType(MakeType(SQL_SMALLINT).Get(),
                                                                           MakeType(SQL_SMALLINT).Get(), false, false)
                                         .Get(),
        false, false);
    EXPECT_EQ(expected->GetSqlType(), whenType->GetSqlType());
    EXPECT_EQ(0, marker->m_asked);

    // A character literal among the WHEN values takes the others' type.
    AESimpleCase withText(Typed("o", SQL_INTEGER),
                          SimpleWhens({{Text("'7'"), Typed("t", 4)}, {Typed("b", SQL_BIGINT), Typed("v", 4)}}), Shared(),
                          &s_declining);
    // The literal '7' comes first and still does not decide: BIGINT from the second clause wins
    // over the character type.
    EXPECT_EQ(SQL_BIGINT, withText.GetWhenClauseMetadata()->GetSqlType());

    CountingParameter* only = new CountingParameter(engine.Get());
    AESimpleCase allMarkers(Typed("o", SQL_INTEGER), SimpleWhens({{Shared(only), Typed("t", 4)}}), Shared(),
                            &s_declining);
    only->m_asked = 0;
    // With only markers there is nothing to fold and the answer is null, so a caller has to check
    // for it. The count of 0 shows that the marker was recognised without asking for its type.
    EXPECT_EQ(nullptr, allMarkers.GetWhenClauseMetadata());
    EXPECT_EQ(0, only->m_asked);
}

} // namespace
