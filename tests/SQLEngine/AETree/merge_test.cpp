// MERGE over one table of the in-memory engine: the checks and typing its
// constructor runs, its children with and without an insert column list, the
// condition's take and set, and the clone that is always refused.
#include "dml_testing.h"

#include "SQLEngine/AETree/AESqlTypesLookupTable.h"
#include "SQLEngine/AETree/Boolean/AEBooleanTrue.h"
#include "SQLEngine/AETree/Statement/AEMerge.h"
#include "SQLEngine/AETree/Value/AEDefault.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace AETreeTesting;
using FerrowTest::RaisesA;

namespace {

// A condition that refuses to be validated.
class UnvalidatedCondition : public AEBooleanTrue
{
public:
    // Throws on any call, so a MERGE whose validation went down into its condition would fail the
    // test.
    void Validate() override { SETHROW_INVALID_OPR("Validate"); }
};

class MergeTest : public DmlTest
{
protected:
    // MERGE INTO t USING one ON true with the parts the maker adds over t:
    // SET clauses, listed insert columns and insert values.
    struct Parts
    {
        // The parts start as empty lists, not nulls, because the constructor refuses a null part.
        // An empty list stands for an absent clause, so a maker must fill the SET clauses or the
        // insert values to get a MERGE that is accepted.
        AutoPtr<AESetClauseList> m_setClauses = AutoPtr<AESetClauseList>(new AESetClauseList());
        AutoPtr<AEValueList> m_insertColumns = AutoPtr<AEValueList>(new AEValueList());
        AutoPtr<AEValueList> m_insertValues = AutoPtr<AEValueList>(new AEValueList());
        AutoPtr<AEBooleanExpr> m_condition = AutoPtr<AEBooleanExpr>(new AEBooleanTrue());
    };

    // Lets the maker fill the parts while the target is still at hand, then passes everything to
    // the constructor, whose checks and typing run before this returns. Exceptions from those
    // checks reach the caller.
    AutoPtr<AEMerge> Merge(const std::function<void(AETable&, Parts&)>& in_parts)
    {
        AutoPtr<AETable> target = Table(L"t");
        Parts parts;
        // Runs before the move below, since the maker needs the table to build its column
        // references. The move passes on ownership and leaves the table object where it is, so
        // those columns stay valid.
        in_parts(*target, parts);
        return AutoPtr<AEMerge>(new AEMerge(std::move(target), AutoPtr<AERelationalExpr>(Table(L"one").Detach()),
                                            std::move(parts.m_condition), std::move(parts.m_setClauses),
                                            std::move(parts.m_insertColumns), std::move(parts.m_insertValues),
                                            Conversions()));
    }

    static void SetI(AETable& io_target, Parts& io_parts)
    {
        // Column 0 of t is i, so this adds the clause SET i = 1.
        io_parts.m_setClauses->AddNode(SharedPtr<AESetClause>(new AESetClause(ColumnOf(io_target, 0), Number("1"))));
    }

    static void WithValues(Parts& io_parts, std::initializer_list<Value> in_values)
    {
        // Replaces the whole list, so a second call would discard the values of the first.
        io_parts.m_insertValues = List(in_values);
    }
};

TEST_F(MergeTest, OnlyWhenMatchedUpdateHasFiveChildrenAndNoInsertCheck)
{
    AutoPtr<AEMerge> merge = Merge([](AETable& io_target, Parts& io_parts) { SetI(io_target, io_parts); });
    // The five are target, source, condition, SET clauses and insert values. An empty insert
    // column list gets no child of its own.
    ASSERT_EQ(5u, merge->GetChildCount());
    EXPECT_EQ(AE_NT_RX_TABLE, merge->GetChild(0)->GetNodeType());
    EXPECT_EQ(AE_NT_SETCLAUSELIST, merge->GetChild(3)->GetNodeType());
    EXPECT_EQ(merge->GetFifthOperand(), merge->GetChild(4));
    // No values means no insert clause, so the zero is not held against the table's column count.
    EXPECT_EQ(0u, merge->GetChild(4)->GetChildCount());
    // Index 5 is valid only when a column list is present, so the upper bound depends on the
    // statement's shape.
    EXPECT_TRUE(RaisesA<SEInvalidArgumentException>([&] { merge->GetChild(5); }));
    for (size_t index = 0; index < 5; ++index)
    {
        EXPECT_EQ(merge.Get(), merge->GetChild(index)->GetParent()) << index;
    }
    EXPECT_EQ(AE_NT_STMT_MERGE, merge->GetNodeType());
    EXPECT_EQ("AEMerge", merge->GetLogString().GetAsUTF8());
    EXPECT_EQ(merge.Get(), merge->GetAsMerge());
    // The addresses are compared, so the answer must be the shared constant itself and not an
    // equal copy.
    EXPECT_EQ(&Tavro::DSI::ExecutedSQLInfo::UNKNOWN_STATEMENT, &merge->GetExecutedSQLInfo());
}

// Each case breaks one rule, and the error's key and parameters are compared in full. Table t has
// five columns, the count that applies when no insert columns are listed.
TEST_F(MergeTest, TheChecksRefuseWrongCountsRepeatedColumnsAndNoOperation)
{
    struct Case
    {
        std::string m_name;
        std::function<void(AETable&, Parts&)> m_parts;
        // The message key followed by its parameters. For a wrong count these are the number of
        // values and the number of listed columns, so the latter is "0" without a list, not the
        // table's 5.
        std::vector<std::string> m_raised;
    };
    const std::vector<Case> cases = {
        {"one value too few for the table, no column list",
         [](AETable&, Parts& io_parts) { WithValues(io_parts, {Number("1"), Number("2"), Number("3"), Number("4")}); },
         {"InvalidNumberInsertValues", "4", "0"}},
        {"one value too many for the table",
         [](AETable&, Parts& io_parts) {
             WithValues(io_parts, {Number("1"), Number("2"), Number("3"), Number("4"), Number("5"), Number("6")});
         },
         {"InvalidNumberInsertValues", "6", "0"}},
        {"two values for three listed columns",
         [](AETable& io_target, Parts& io_parts) {
             io_parts.m_insertColumns = Listed(io_target, {0, 1, 2});
             WithValues(io_parts, {Number("1"), Number("2")});
         },
         {"InvalidNumberInsertValues", "2", "3"}},
        {"(i, d, i) names i twice",
         [](AETable& io_target, Parts& io_parts) {
             // Three values for three listed columns pass the count check, so the refusal can come
             // only from the repeated name.
             io_parts.m_insertColumns = Listed(io_target, {0, 1, 0});
             WithValues(io_parts, {Number("1"), Number("2"), Number("3")});
         },
         {"DuplicateInsertColumn", "i"}},
        {"neither clause", [](AETable&, Parts&) {}, {"NoMergeOperationSpecified"}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.m_raised, RaisedSqlError([&] { Merge(c.m_parts); })) << c.m_name;
    }
    // The names are compared exactly: c and C are two columns.
    AutoPtr<AETable> cased = Table(L"cased");
    // Listed before the table is moved into the statement, because afterwards the local pointer no
    // longer holds it.
    AutoPtr<AEValueList> listed = Listed(*cased, {0, 1});
    // Built directly because the Merge helper works over table t alone. Getting through the
    // constructor shows that the duplicate check accepted both names.
    AEMerge differing(std::move(cased), AutoPtr<AERelationalExpr>(Table(L"one").Detach()),
                      AutoPtr<AEBooleanExpr>(new AEBooleanTrue()), AutoPtr<AESetClauseList>(new AESetClauseList()),
                      std::move(listed), List({Number("1"), Number("2")}), Conversions());
    EXPECT_EQ(6u, differing.GetChildCount());
}

TEST_F(MergeTest, InsertValuesAreTypedFromTheirColumns)
{
    // i INTEGER, d DECIMAL, f DOUBLE, v VARCHAR(10), w WVARCHAR(20).
    Value intoDecimal = Number("5");
    // The test keeps its own reference to each value it puts in the list, so it can read the type
    // the constructor gave it.
    Value intoDouble = Number("5");
    Value characters = Literal(PS_LT_CHAR_STR, "'7'");
    // Read before the MERGE is built, to compare with the type found afterwards.
    const int16_t characterType = characters->GetMetadata()->GetSqlType();
    Value byDefault(new AEDefault());
    AutoPtr<AEMerge> merge = Merge([&](AETable& io_target, Parts& io_parts) {
        // Values pair with the listed columns by position, not in table order: 5 goes to d, 5 to
        // f, '7' to i and DEFAULT to w.
        io_parts.m_insertColumns = Listed(io_target, {1, 2, 0, 4});
        WithValues(io_parts, {intoDecimal, intoDouble, characters, byDefault});
    });
    EXPECT_EQ(SQL_DECIMAL, intoDecimal->GetMetadata()->GetSqlType());
    AutoPtr<Tavro::Support::SqlTypeMetadata> doubleType = MakeType(SQL_DOUBLE);
    AutoPtr<Tavro::Support::SqlTypeMetadata> integerType = MakeType(SQL_INTEGER);
    // The expected type is first looked up for the pair DOUBLE and INTEGER, then pinned to DOUBLE,
    // so a change in the lookup table shows up here too.
    EXPECT_EQ(AESqlTypesLookupTable::GetEntry(AE_LTC_BOOLEAN, doubleType.Get(), integerType.Get()),
              intoDouble->GetMetadata()->GetSqlType());
    EXPECT_EQ(SQL_DOUBLE, intoDouble->GetMetadata()->GetSqlType());
    EXPECT_EQ(characterType, characters->GetMetadata()->GetSqlType()) << "a character literal is left alone";
    // DEFAULT takes the type of the column it fills, here w.
    EXPECT_EQ(SQL_WVARCHAR, byDefault->GetMetadata()->GetSqlType());

    // Six children with a column list: the list is child 4, the values 5.
    ASSERT_EQ(6u, merge->GetChildCount());
    // A column list moves the insert values from child 4 to child 5. GetFifthOperand follows them,
    // so code that needs the values should not rely on a fixed child index.
    EXPECT_EQ(merge->GetInsertColumns(), merge->GetChild(4));
    EXPECT_EQ(merge->GetFifthOperand(), merge->GetChild(5));
    EXPECT_EQ(merge.Get(), merge->GetChild(4)->GetParent());
    EXPECT_TRUE(RaisesA<SEInvalidArgumentException>([&] { merge->GetChild(6); }));
    std::vector<AENode*> dependencies;
    merge->GetDirectDependencies(dependencies);
    // The column list is a child but not a dependency, which makes six children and five
    // dependencies.
    EXPECT_EQ(5u, dependencies.size()) << "the five operands only";
}

TEST_F(MergeTest, AnExpressionThatCannotBeStoredIsRefusedNamingTheColumnTypeFirst)
{
    // Must come before the MERGE is built, since the constructor consults the conversions.
    Conversions().Refuse(SQL_INTEGER, SQL_VARCHAR);
    AutoPtr<AETable> one = Table(L"one");
    // A column reference, unlike a literal, cannot simply be given a new type, so it goes through
    // the conversion check. The table it refers to stays alive in the local above.
    Value fromSource = ColumnOf(*one, 0);
    // The target column's type is reported before the value's, the reverse of the order given to
    // Refuse.
    EXPECT_EQ((std::vector<std::string>{"IncompatibleInsertType", TypeName(SQL_VARCHAR), TypeName(SQL_INTEGER)}),
              RaisedSqlError([&] {
                  Merge([&](AETable& io_target, Parts& io_parts) {
                      io_parts.m_insertColumns = Listed(io_target, {3});
                      WithValues(io_parts, {fromSource});
                  });
              }));
    // A literal is retyped, never checked against the conversions.
    Merge([&](AETable& io_target, Parts& io_parts) {
        io_parts.m_insertColumns = Listed(io_target, {3});
        WithValues(io_parts, {Number("3")});
    });
}

TEST_F(MergeTest, ValidateDoesNotDescendAndTheCloneIsRefused)
{
    AutoPtr<AEMerge> merge = Merge([](AETable& io_target, Parts& io_parts) {
        SetI(io_target, io_parts);
        io_parts.m_condition = AutoPtr<AEBooleanExpr>(new UnvalidatedCondition());
    });
    // Returns normally although the condition throws when validated, so callers must validate the
    // children separately.
    merge->Validate();
    // The first parameter is the visitor's fallback operation, so the refusal arises where the
    // cloning visitor finds no operation for a MERGE.
    EXPECT_EQ("DefaultVisit", RaisedParameters<SEInvalidOperationException>([&] { merge->Clone(); }).at(0));
    // A copy keeps the check's outcome and is not checked again.
    AEMerge copy(*merge);
    copy.Validate();
    EXPECT_EQ(5u, copy.GetChildCount());
    // The copy constructor still works and goes deep: even the single SET clause is a separate
    // object.
    EXPECT_NE(merge->GetChild(3)->GetChild(0), copy.GetChild(3)->GetChild(0));
}

TEST_F(MergeTest, TheConditionIsTakenBeforeAnotherIsSet)
{
    AutoPtr<AEMerge> merge = Merge([](AETable& io_target, Parts& io_parts) { SetI(io_target, io_parts); });
    // An occupied place refuses a new condition, so the old one cannot be dropped by accident. The
    // rule is take first, then set.
    EXPECT_TRUE(RaisesA<SEInvalidOperationException>(
        [&] { merge->SetThirdOperand(AutoPtr<AEBooleanExpr>(new AEBooleanTrue())); }));
    AutoPtr<AEBooleanExpr> taken = merge->TakeThirdOperand();
    EXPECT_EQ(AE_NT_BX_BOOLEANTRUE, taken->GetNodeType());
    // The place is already empty, so a second take throws instead of handing out a null.
    EXPECT_EQ("TakeThirdOperand", RaisedParameters<SEInvalidOperationException>([&] { merge->TakeThirdOperand(); })
                                      .at(0));
    // Null is refused even while the place is empty, and the set that follows still succeeds.
    EXPECT_TRUE(RaisesA<SEInvalidArgumentException>([&] { merge->SetThirdOperand(AutoPtr<AEBooleanExpr>()); }));
    // The raw pointer is kept only for comparison; the MERGE owns the condition once it is set.
    AEBooleanExpr* replacement = new AEBooleanTrue();
    merge->SetThirdOperand(AutoPtr<AEBooleanExpr>(replacement));
    EXPECT_EQ(replacement, merge->GetChild(2));
    EXPECT_EQ(merge.Get(), replacement->GetParent());
}

TEST_F(MergeTest, AMissingPartIsRefused)
{
    // Each pass leaves out one of the six owned arguments and supplies the others.
    for (int missing = 0; missing < 6; ++missing)
    {
        AutoPtr<AETable> target = Table(L"t");
        AutoPtr<AESetClauseList> clauses(new AESetClauseList());
        // With a SET clause present the statement has an operation, so the null part is the reason
        // for the refusal.
        clauses->AddNode(SharedPtr<AESetClause>(new AESetClause(ColumnOf(*target, 0), Number("1"))));
        EXPECT_TRUE(RaisesA<SEInvalidArgumentException>([&] {
            // The target and the clauses are moved only when they are passed. One that is left out
            // stays with its local and is freed at the end of the pass.
            AEMerge(0 == missing ? AutoPtr<AETable>() : std::move(target),
                    1 == missing ? AutoPtr<AERelationalExpr>() : AutoPtr<AERelationalExpr>(Table(L"one").Detach()),
                    2 == missing ? AutoPtr<AEBooleanExpr>() : AutoPtr<AEBooleanExpr>(new AEBooleanTrue()),
                    3 == missing ? AutoPtr<AESetClauseList>() : std::move(clauses),
                    4 == missing ? AutoPtr<AEValueList>() : AutoPtr<AEValueList>(new AEValueList()),
                    5 == missing ? AutoPtr<AEValueList>() : AutoPtr<AEValueList>(new AEValueList()), Conversions());
        })) << missing;
    }
}

} // namespace
