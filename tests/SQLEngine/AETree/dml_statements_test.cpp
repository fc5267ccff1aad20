// The DML statement nodes and SET clauses: the insert's checks, the typing of
// DEFAULT markers and numeric literals from their columns, the duplicate
// UPDATE column check, recursion and the validated clones.
#include "dml_testing.h"

#include "SQLEngine/AETree/Boolean/AEBooleanTrue.h"
#include "SQLEngine/AETree/Statement/AEModifiedRows.h"
#include "SQLEngine/AETree/Value/AEDefault.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace AETreeTesting;
using FerrowTest::RaisesA;
using Tavro::Support::SqlTypeMetadata;

namespace {

// A condition that holds for every row, for statements whose constructor takes a condition that
// plays no part in the test.
AutoPtr<AEBooleanExpr> Always()
{
    return AutoPtr<AEBooleanExpr>(new AEBooleanTrue());
}

// Adds the clauses in the order given, so the first one is child 0 of the list. An empty
// initializer gives an empty list, which the statements accept when they are made.
AutoPtr<AESetClauseList> Clauses(std::initializer_list<SharedPtr<AESetClause>> in_clauses)
{
    AutoPtr<AESetClauseList> list(new AESetClauseList());
    for (const SharedPtr<AESetClause>& clause : in_clauses)
    {
        list->AddNode(clause);
    }
    return list;
}

SharedPtr<AESetClause> Assign(SharedPtr<AEColumn> in_column, Value in_value)
{
    return SharedPtr<AESetClause>(new AESetClause(std::move(in_column), std::move(in_value)));
}

// An insert without a column list is expressed by an empty list, not by a null one; the
// constructor refuses null.
AutoPtr<AEValueList> NoColumns()
{
    return AutoPtr<AEValueList>(new AEValueList());
}

class DmlStatementsTest : public DmlTest
{
protected:
    // A query reading a table.
    AutoPtr<AERelationalExpr> QueryOf(const wchar_t* in_table)
    {
        // The table sits below a SubQueryOver node, so an insert has to look deeper than its
        // direct right operand to find out which table its source reads.
        return AutoPtr<AERelationalExpr>(new SubQueryOver(AutoPtr<AERelationalExpr>(Table(in_table).Detach())));
    }
};

TEST_F(DmlStatementsTest, InsertShapesAreCheckedWhenMade)
{
    struct Case
    {
        std::string m_name;
        // The statements are built inside a function so that the error is raised under
        // RaisedSqlError, and only after the loop has made the context for that case.
        std::function<void()> m_build;
        // The message key followed by its parameters. For a count mismatch these are the number of
        // values supplied and then the number of columns expected: a one-column query for two
        // listed columns gives "1", "2".
        std::vector<std::string> m_raised;
    };
    const std::vector<Case> cases = {
        {"two listed columns from a one-column query",
         [&] {
             AutoPtr<AETable> table = Table(L"t");
             AutoPtr<AEValueList> listed = Listed(*table, {0, 1});
             Insert(std::move(table), std::move(listed), QueryOf(L"one"));
         },
         {"InvalidNumberInsertValues", "1", "2"}},
        {"no list and a query of fewer columns than the table",
         [&] { Insert(Table(L"t"), NoColumns(), QueryOf(L"one")); },
         {"InvalidNumberInsertValues", "1", "5"}},
        {"no list and a row of more values than the table",
         [&] { Insert(Table(L"one"), NoColumns(), Row({Number("1"), Number("2")})); },
         {"InvalidNumberInsertValues", "2", "1"}},
        {"a column listed twice is named as resolved",
         [&] {
             AutoPtr<AETable> table = Table(L"t");
             // Three columns are listed for a row of three values, so the count check passes and
             // the repeated column 2 is what gets refused. The error carries its name, "f".
             AutoPtr<AEValueList> listed = Listed(*table, {2, 0, 2});
             Insert(std::move(table), std::move(listed), Row({Number("1"), Number("2"), Number("3")}));
         },
         {"DuplicateInsertColumn", "f"}},
        {"a refused conversion names the target type first",
         [&] {
             // Refuse takes the source type first and the target second, while the error lists
             // them the other way round: VARCHAR, the type of column 3, comes before INTEGER, the
             // type of the query's column.
             Conversions().Refuse(SQL_INTEGER, SQL_VARCHAR);
             AutoPtr<AETable> table = Table(L"t");
             AutoPtr<AEValueList> listed = Listed(*table, {3});
             Insert(std::move(table), std::move(listed), QueryOf(L"one"));
         },
         {"IncompatibleInsertType", TypeName(SQL_VARCHAR), TypeName(SQL_INTEGER)}},
        {"without a list each table column is checked against its source column",
         [&] {
             // The first pair, INTEGER into INTEGER, is acceptable and only the second, DOUBLE
             // into INTEGER, is refused. A check that looked at the first column alone would let
             // this insert through.
             Conversions().Refuse(SQL_DOUBLE, SQL_INTEGER);
             Insert(Table(L"cased"), NoColumns(), SubQuery({{SQL_INTEGER, "q", "a"}, {SQL_DOUBLE, "q", "b"}}));
         },
         {"IncompatibleInsertType", TypeName(SQL_INTEGER), TypeName(SQL_DOUBLE)}},
    };
    for (const Case& c : cases)
    {
        MakeContext(true, 0);
        // Starts with a different state from the one expected below, so the comparison can succeed
        // only if the raised error supplied its own.
        Tavro::Support::DiagState state = Tavro::Support::DIAG_GENERAL_ERROR;
        EXPECT_EQ(c.m_raised, RaisedSqlError(c.m_build, &state)) << c.m_name;
        if ("InvalidNumberInsertValues" == c.m_raised.at(0))
        {
            EXPECT_EQ(Tavro::Support::DIAG_INSERT_VALUE_LIST_MISMATCH, state) << c.m_name;
        }
    }
}

TEST_F(DmlStatementsTest, ASecondValidationRepeatsOnlyTheConversionChecks)
{
    AutoPtr<AETable> table = Table(L"t");
    AutoPtr<AEValueList> listed = Listed(*table, {0});
    // Making the insert already runs the first validation, with one listed column and one source
    // column.
    AutoPtr<AEInsert> insert = Insert(std::move(table), std::move(listed), QueryOf(L"one"));
    // The source now has two columns: the count is not checked again.
    insert->TakeRightOperand();
    // Two source columns now face one listed column. Making an insert of this shape would raise
    // InvalidNumberInsertValues, yet the Validate call that follows has to pass.
    insert->SetRightOperand(SubQuery({{SQL_INTEGER, "q", "a"}, {SQL_INTEGER, "q", "b"}}));
    insert->Validate();
    // The conversions are.
    Conversions().Refuse(SQL_INTEGER, SQL_INTEGER);
    // The listed column i and the first source column are both INTEGER, so refusing that one
    // conversion is enough to make the same statement fail when it is validated again.
    EXPECT_EQ((std::vector<std::string>{"IncompatibleInsertType", TypeName(SQL_INTEGER), TypeName(SQL_INTEGER)}),
              RaisedSqlError([&] { insert->Validate(); }));
}

TEST_F(DmlStatementsTest, AnInsertIsRecursiveWhenItsSourceReadsItsTarget)
{
    AutoPtr<AEInsert> fromItself = Insert(Table(L"one"), NoColumns(), QueryOf(L"one"));
    EXPECT_TRUE(fromItself->IsRecursive());
    AutoPtr<AETable> table = Table(L"t");
    AutoPtr<AEValueList> listed = Listed(*table, {0});
    AutoPtr<AEInsert> fromOther = Insert(std::move(table), std::move(listed), QueryOf(L"one"));
    // This first call fixes the answer that the check at the end of the test reads again.
    EXPECT_FALSE(fromOther->IsRecursive());
    // Computed once: a later source reading the target changes nothing.
    fromOther->TakeRightOperand();
    // The source now does read the target t. Code that replaces the source after asking for
    // IsRecursive keeps the old answer, so the question should come after the tree is final.
    fromOther->SetRightOperand(QueryOf(L"t"));
    EXPECT_FALSE(fromOther->IsRecursive());
}

TEST_F(DmlStatementsTest, TheColumnListIsChildTwoOnlyWhenColumnsAreListed)
{
    AutoPtr<AEInsert> all = Insert(Table(L"one"), NoColumns(), Row({Number("1")}));
    // Child 0 is the target table and child 1 the source. An empty column list is not counted,
    // which makes index 2 out of range here.
    EXPECT_EQ(2u, all->GetChildCount());
    EXPECT_EQ(std::vector<std::string>{"AETree/Statement/AEInsert"},
              std::vector<std::string>{RaisedParameters<SEInvalidArgumentException>([&] { all->GetChild(2); }).at(0)});
    std::vector<AENode*> dependencies;
    all->GetDirectDependencies(dependencies);
    // The direct dependencies are the same two nodes in child order, again without the empty
    // column list.
    EXPECT_EQ((std::vector<AENode*>{all->GetChild(0), all->GetChild(1)}), dependencies);

    AutoPtr<AETable> table = Table(L"one");
    AutoPtr<AEValueList> listed = Listed(*table, {0});
    AutoPtr<AEInsert> some = Insert(std::move(table), std::move(listed), Row({Number("1")}));
    EXPECT_EQ(3u, some->GetChildCount());
    EXPECT_EQ(some->GetInsertColumns(), some->GetChild(2));
    EXPECT_EQ(some.Get(), some->GetInsertColumns()->GetParent());
    EXPECT_FALSE(RaisedParameters<SEInvalidArgumentException>([&] { some->GetChild(3); }).empty());
    // An empty column list is a valid request for all columns, but a null one is an error, and so
    // is a null context. Both are refused by the constructor.
    EXPECT_TRUE(RaisesA<SEInvalidArgumentException>(
        [&] { AEInsert(Table(L"one"), AutoPtr<AEValueList>(), Row({Number("1")}), m_context); }));
    EXPECT_TRUE(RaisesA<SEInvalidArgumentException>(
        [&] { AEInsert(Table(L"one"), NoColumns(), Row({Number("1")}), nullptr); }));
}

// What a value assigned to a column became: its SQL type (0: the type it was
// made with), and whether it refers to the column's own metadata.
struct Assigned
{
    int16_t m_sqlType;
    bool m_isColumnMetadata;
    // Lets EXPECT_EQ compare the type and the metadata identity together, so each placement of a
    // value needs one check.
    bool operator==(const Assigned& in_other) const
    {
        return (m_sqlType == in_other.m_sqlType) && (m_isColumnMetadata == in_other.m_isColumnMetadata);
    }
};

// Used by the test framework to print a mismatch, for example "12 (the column's)" for a VARCHAR
// value that refers to its column's metadata.
std::ostream& operator<<(std::ostream& io_stream, const Assigned& in_assigned)
{
    return io_stream << in_assigned.m_sqlType << (in_assigned.m_isColumnMetadata ? " (the column's)" : "");
}

TEST_F(DmlStatementsTest, SetClausesAndValuesRowsTypeLiteralsAndDefaultsFromTheirColumns)
{
    struct Case
    {
        std::string m_name;
        uint16_t m_column;
        // A function and not a value, because the statements change the type of the value they are
        // given. Each of the three placements below needs a new one that has not been typed yet.
        std::function<Value()> m_value;
        Assigned m_expected;
    };
    const std::vector<Case> cases = {
        // The comparison type of DECIMAL and DOUBLE would be DOUBLE.
        {"an approximate number into a DECIMAL column takes the column's type", 1,
         [] { return Literal(PS_LT_APPROX_NUM, "5E0"); }, {SQL_DECIMAL, false}},
        {"an integer into a DECIMAL column takes the column's type", 1, [] { return Number("5"); },
         {SQL_DECIMAL, false}},
        // "5" alone is a SMALLINT.
        {"a small integer into an INTEGER column takes the comparison type", 0, [] { return Number("5"); },
         {SQL_INTEGER, false}},
        {"an integer into a DOUBLE column takes the comparison type", 2, [] { return Number("5"); },
         {SQL_DOUBLE, false}},
        {"a character literal into a numeric column keeps its type", 0, [] { return Literal(PS_LT_CHAR_STR, "'5'"); },
         {0, false}},
        {"a number into a character column keeps its type", 3, [] { return Number("5"); }, {0, false}},
        {"DEFAULT refers to the column's metadata", 3, [] { return Value(new AEDefault()); }, {SQL_VARCHAR, true}},
    };
    // The case is taken by copy because its expected type may be filled in below, while the list
    // itself is const.
    for (Case c : cases)
    {
        if (0 == c.m_expected.m_sqlType)
        {
            // Zero is replaced by the type of a newly made value that no column has touched. For
            // the number 5 going into the character column this is SMALLINT, so the check means
            // that the type stayed as it was.
            c.m_expected.m_sqlType = c.m_value()->GetMetadata()->GetSqlType();
        }
        // A SET clause.
        AutoPtr<AETable> table = Table(L"t");
        // The column is taken before the table is moved into the statement on the lines below;
        // afterwards the local AutoPtr no longer owns it.
        SharedPtr<AEColumn> column = ColumnOf(*table, c.m_column);
        Value value = c.m_value();
        AutoPtr<AESearchedUpdate> update(
            new AESearchedUpdate(std::move(table), Clauses({Assign(column, value)}), Always()));
        // No Validate call comes before this: making the statement is enough to type the value.
        // The second part compares addresses, so a literal that took DECIMAL from its column still
        // counts as having metadata of its own, and only DEFAULT refers to the column's object.
        EXPECT_EQ(c.m_expected, (Assigned{value->GetMetadata()->GetSqlType(),
                                          value->GetMetadata() == column->GetMetadata()}))
            << "SET: " << c.m_name;

        // The same value in a VALUES row, with and without a column list.
        AutoPtr<AETable> listedTable = Table(L"t");
        AutoPtr<AEValueList> listed = Listed(*listedTable, {c.m_column});
        // A plain pointer taken before the list is moved. The insert owns the list from then on,
        // so the pointer stays valid for as long as the insert does.
        AEColumn* listedColumn = listed->GetChild(0)->GetAsColumn();
        Value rowValue = c.m_value();
        AutoPtr<AEInsert> insert = Insert(std::move(listedTable), std::move(listed), Row({rowValue}));
        EXPECT_EQ(c.m_expected, (Assigned{rowValue->GetMetadata()->GetSqlType(),
                                          rowValue->GetMetadata() == listedColumn->GetMetadata()}))
            << "VALUES with a list: " << c.m_name;

        // Without a list the row needs a value for each of the five columns of t. Plain numbers
        // fill the row and the one under test then replaces the entry at its column's position.
        std::vector<Value> row = {Number("1"), Number("2"), Number("3"), Number("4"), Number("5")};
        row[c.m_column] = c.m_value();
        AutoPtr<AETable> wholeTable = Table(L"t");
        // With no column list there is no column node to compare with, so the metadata is taken
        // from the table's own column at that position.
        Tavro::DSI::IColumn* target = wholeTable->GetColumn(c.m_column);
        AutoPtr<AEInsert> whole = Insert(std::move(wholeTable), NoColumns(),
                                         Row({row[0], row[1], row[2], row[3], row[4]}));
        EXPECT_EQ(c.m_expected, (Assigned{row[c.m_column]->GetMetadata()->GetSqlType(),
                                          row[c.m_column]->GetMetadata() == target->GetMetadata()}))
            << "VALUES without a list: " << c.m_name;
    }

    // UPSERT types its DEFAULT markers the same way.
    AutoPtr<AETable> table = Table(L"t");
    SharedPtr<AEColumn> column = ColumnOf(*table, 2);
    Value marker(new AEDefault());
    AESearchedUpsert upsert(std::move(table), Clauses({Assign(column, marker)}), Always());
    // The marker and the column refer to one and the same metadata object, as with DEFAULT in an
    // UPDATE.
    EXPECT_EQ(column->GetMetadata(), marker->GetMetadata());
}

TEST_F(DmlStatementsTest, AnUpdateAssigningAColumnTwiceIsRefusedButLetterCaseCounts)
{
    AutoPtr<AETable> table = Table(L"t");
    SharedPtr<AEColumn> first = ColumnOf(*table, 0);
    // A second node for the same column 0. The duplicate has to be found by the column it stands
    // for, since the two nodes are different objects.
    SharedPtr<AEColumn> again = ColumnOf(*table, 0);
    AESearchedUpdate twice(std::move(table), Clauses({Assign(first, Number("1")), Assign(again, Number("2"))}),
                           Always());
    // Making the statement with the duplicate does not raise; the check runs only in Validate, and
    // the error names the column "i".
    EXPECT_EQ((std::vector<std::string>{"DuplicatedUpdateColumnName", "i"}),
              RaisedSqlError([&] { twice.Validate(); }));

    AutoPtr<AETable> cased = Table(L"cased");
    SharedPtr<AEColumn> lower = ColumnOf(*cased, 0);
    SharedPtr<AEColumn> upper = ColumnOf(*cased, 1);
    AESearchedUpdate differing(std::move(cased), Clauses({Assign(lower, Number("1")), Assign(upper, Number("2"))}),
                               Always());
    // Passes when nothing is raised: the two columns of this table have names that differ in
    // letter case only, and they have to count as two columns.
    differing.Validate();

    AESetClauseList list;
    EXPECT_TRUE(RaisesA<SEInvalidArgumentException>([&] { list.AddNode(SharedPtr<AESetClause>()); }));
}

TEST_F(DmlStatementsTest, ClonesOfEveryDmlStatementAreValidated)
{
    // Each copy's assigned column reads the copy's own table (child 0).
    AutoPtr<AETable> table = Table(L"one");
    SharedPtr<AEColumn> column = ColumnOf(*table, 0);
    AESearchedUpdate update(std::move(table), Clauses({Assign(column, Number("1"))}), Always());
    AutoPtr<AETable> upsertTable = Table(L"one");
    SharedPtr<AEColumn> upsertColumn = ColumnOf(*upsertTable, 0);
    AESearchedUpsert upsert(std::move(upsertTable), Clauses({Assign(upsertColumn, Number("1"))}), Always());
    for (const AENode* statement : std::vector<const AENode*>{&update, &upsert})
    {
        AutoPtr<AENode> copy = statement->Clone();
        EXPECT_EQ(statement->GetNodeType(), copy->GetNodeType());
        // The clauses themselves have to be new nodes. If the copy shared them, typing or changing
        // a value in one statement would change the other.
        EXPECT_NE(statement->GetChild(1)->GetChild(0), copy->GetChild(1)->GetChild(0)) << "the clauses are copied";
        EXPECT_EQ(copy.Get(), copy->GetChild(1)->GetParent());
        // Child 1 is the clause list, its child 0 the first clause, and that clause's child 0 the
        // assigned column.
        const AEColumn* copiedColumn = copy->GetChild(1)->GetChild(0)->GetChild(0)->GetAsValueExpr()->GetAsColumn();
        EXPECT_EQ(copy->GetChild(0), static_cast<const AENode*>(copiedColumn->GetNamedRelationalExpr()))
            << statement->GetNodeType();
    }
}

TEST_F(DmlStatementsTest, EachStatementAnswersItsKindCastAndStatementInfo)
{
    AutoPtr<AEInsert> insert = Insert(Table(L"one"), NoColumns(), Row({Number("1")}));
    AESearchedDelete deletion(Table(L"one"), Always());
    // An UPDATE or UPSERT with no clauses can be made; these two are only asked for their kind and
    // never validated here.
    AESearchedUpdate update(Table(L"one"), Clauses({}), Always());
    AESearchedUpsert upsert(Table(L"one"), Clauses({}), Always());
    EXPECT_EQ(insert.Get(), insert->GetAsInsert());
    EXPECT_EQ(&deletion, deletion.GetAsSearchedDelete());
    EXPECT_EQ(&update, update.GetAsSearchedUpdate());
    EXPECT_EQ(&upsert, upsert.GetAsSearchedUpsert());
    EXPECT_EQ("AEInsert", insert->GetLogString().GetAsUTF8());
    EXPECT_EQ("AESearchedUpsert", upsert.GetLogString().GetAsUTF8());
    EXPECT_EQ(&Tavro::DSI::ExecutedSQLInfo::INSERT, &insert->GetExecutedSQLInfo());
    EXPECT_EQ(&Tavro::DSI::ExecutedSQLInfo::DELETE_WHERE, &deletion.GetExecutedSQLInfo());
    EXPECT_EQ(&Tavro::DSI::ExecutedSQLInfo::UPDATE_WHERE, &update.GetExecutedSQLInfo());
    EXPECT_EQ(&Tavro::DSI::ExecutedSQLInfo::UPSERT, &upsert.GetExecutedSQLInfo());
    // Asking a statement for a kind it is not raises an exception and does not return null, so
    // callers have to know the node type before they cast.
    EXPECT_TRUE(RaisesA<SEInvalidOperationException>([&] { deletion.GetAsInsert(); }));

    // An insert's modified rows name its table.
    AutoPtr<AETable> table = Table(L"one");
    // Read before the table is moved into the insert below. The shared reference also keeps the
    // driver's table alive for the comparison.
    const SharedPtr<Tavro::SQLEngine::DSIExtResultSet> driverTable = table->GetTable();
    // Detach hands the insert over as a plain pointer, so that an AutoPtr of the more general row
    // count statement can take ownership of it.
    AEModifiedRows modified(NoColumns(), AutoPtr<AERowCountStatement>(
                                             Insert(std::move(table), NoColumns(), Row({Number("1")})).Detach()));
    EXPECT_EQ(driverTable.Get(), modified.GetTargetTable().Get());
}

} // namespace
