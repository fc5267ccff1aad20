// The statement nodes: the kind casts, the query and the procedure call over
// their one child, the row-count statements' execution protocol over the
// parameter sets, and the SET clauses of an UPDATE.
#include "results_testing.h"

#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/Statement/ETProcedureCall.h"
#include "SQLEngine/ETree/Statement/ETRowCountStatement.h"
#include "SQLEngine/ETree/Statement/ETSetClause.h"
#include "etree_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace ResultsTesting;
using ETreeTesting::RaisesInternal;

namespace {

// A refused cast is expected to name the base class as its source, whichever derived statement it
// was called on.
const char* const STATEMENT_SOURCE = "ETree/Statement/ETStatement";

// Records the visit operation a node calls.
class NamingVisitor : public ETNodeVisitor
{
public:
    // The names keep the order of the calls, so one visitor can be handed to several nodes and the
    // whole sequence compared at once.
    void VisitQuery(ETQuery*) override { m_visits.push_back("VisitQuery"); }
    void VisitProcedureCall(ETProcedureCall*) override { m_visits.push_back("VisitProcedureCall"); }
    void VisitProcedure(ETProcedure*) override { m_visits.push_back("VisitProcedure"); }
    void VisitSetClause(ETSetClause*) override { m_visits.push_back("VisitSetClause"); }
    void VisitSetClauseList(ETSetClauseList*) override { m_visits.push_back("VisitSetClauseList"); }
    // A node that called the default instead of its own operation would record this name and fail
    // the comparisons.
    void DefaultVisit(ETNode*) override { m_visits.push_back("DefaultVisit"); }

    std::vector<std::string> m_visits;
};

// The casts of a statement that answer it, by name.
std::vector<std::string> AnsweredCasts(ETStatement& io_statement)
{
    // The four casts return different pointer types; turning each into a const void pointer lets
    // them share one list and be compared by address.
    const std::vector<std::pair<std::string, std::function<const void*()>>> casts = {
        {"GetAsModifiedRowsStatement",
         [&] { return static_cast<const void*>(io_statement.GetAsModifiedRowsStatement()); }},
        {"GetAsProcedureCall", [&] { return static_cast<const void*>(io_statement.GetAsProcedureCall()); }},
        {"GetAsQuery", [&] { return static_cast<const void*>(io_statement.GetAsQuery()); }},
        {"GetAsRowCountStatement", [&] { return static_cast<const void*>(io_statement.GetAsRowCountStatement()); }},
    };
    std::vector<std::string> answered;
    for (const auto& cast : casts)
    {
        // A cast that does not raise this error is called a second time below for its pointer, so
        // a cast has to be repeatable.
        if (RaisesInternal("InvalidOperation", cast.first, STATEMENT_SOURCE, [&] { cast.second(); }))
        {
            continue;
        }
        // The cast must return the statement itself and not some other object. The addresses agree
        // only while the ETStatement part lies at the very start of the derived object.
        EXPECT_EQ(static_cast<const void*>(&io_statement), cast.second()) << cast.first;
        answered.push_back(cast.first);
    }
    // The names come in the order of the table above. A statement that answered two casts would
    // give two names and fail a comparison with a single one.
    return answered;
}

// A row-count statement recording the protocol's calls; the sets listed in
// m_failingSets fail, and so do the begins listed in m_failingBegins
// (counted from 1).
class RecordingStatement : public ETRowCountStatement
{
public:
    // This test class has no visit operation of its own, so it uses the default one.
    void AcceptVisitor(ETNodeVisitor* in_visitor) override { in_visitor->DefaultVisit(this); }
    ETNodeType GetNodeType() const override { return ET_NT_STMT_INSERT; }
    ETNode* GetChild(size_t) override { return nullptr; }
    Tavro::Support::tavro_wstring GetLogString() const override { return Tavro::Support::tavro_wstring("Recording"); }
    bool GetRowCount(uint64_t& out_rowCount) override
    {
        out_rowCount = m_sets;
        return true;
    }

    std::vector<std::string> m_calls;
    std::vector<size_t> m_failingSets;
    std::vector<size_t> m_failingBegins;

protected:
    // Reached from BeginExecution and also from the begin that follows a failed set, where the
    // argument is the number of sets still to run.
    void DoBeginExecution(uint64_t in_numParamSets) override
    {
        // The call is recorded before it can fail, so a failing begin shows in m_calls as well.
        m_calls.push_back("Begin(" + std::to_string(in_numParamSets) + ")");
        // Raising the counter first makes the first begin number 1. The count runs over the
        // object's whole life, begins after a failed set included.
        if (IsListed(m_failingBegins, ++m_begins))
        {
            SETHROW(SE_ERR_DIVISION_BY_ZERO);
        }
    }
    void DoExecuteCurrentParamSet() override
    {
        m_calls.push_back("Execute");
        // The count does not restart with a new begin, so a listed set fails once: with {2}, the
        // second Execute throws and the third, on a fresh execution, is number 3 and runs.
        if (IsListed(m_failingSets, ++m_sets))
        {
            SETHROW(SE_ERR_COLUMN_NOT_FOUND, "set");
        }
    }
    void DoEndExecution() override { m_calls.push_back("End"); }

private:
    static bool IsListed(const std::vector<size_t>& in_list, size_t in_value)
    {
        return std::find(in_list.begin(), in_list.end(), in_value) != in_list.end();
    }

    size_t m_begins = 0;
    // Counts the sets started, the failed ones included, because it is raised before the throw.
    size_t m_sets = 0;
};

// The key of what the set raised: "" when it ran.
std::string RunSet(RecordingStatement& io_statement)
{
    // A set that runs gives an empty text, which has no '|' and is returned as it is.
    const std::string text = FerrowTest::RaisedErrorText([&] { io_statement.ExecuteCurrentParamSet(); });
    const size_t first = text.find('|');
    // The key stands between the first two '|'. In "A|ColumnNotFound|set" they are at 1 and 16, so
    // 14 characters are taken from 2 on. A text without any '|' comes back whole, so an error of
    // another form is not mistaken for success.
    return (std::string::npos == first) ? text : text.substr(first + 1, text.find('|', first + 1) - first - 1);
}

} // namespace

class StatementNodesTest : public ResultsTest
{
};

TEST_F(StatementNodesTest, AQueryAnswersOnlyItsCastAndShowsItsRelationAsItsOnlyChild)
{
    // The raw pointer is kept only to compare it with what the query returns.
    FakeRelation* relation = new ScriptedRelation(1, {});
    SharedPtr<ETQuery> query = TreeOver(relation);
    EXPECT_EQ(std::vector<std::string>{"GetAsQuery"}, AnsweredCasts(*query));
    EXPECT_EQ(ET_NT_STMT_QUERY, query->GetNodeType());
    EXPECT_EQ("ETQuery", query->GetLogString().GetAsUTF8());
    EXPECT_EQ(1u, query->GetChildCount());
    EXPECT_EQ(relation, query->GetChild(0));
    EXPECT_EQ(relation, query->GetRelationalExpr());
    EXPECT_NE(nullptr, query->GetMemoryManager());
    // With one child, index 1 is the first that must be refused.
    EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETree/Statement/ETQuery", [&] { query->GetChild(1); }));
    NamingVisitor visitor;
    query->AcceptVisitor(&visitor);
    EXPECT_EQ(std::vector<std::string>{"VisitQuery"}, visitor.m_visits);

    EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETree/Statement/ETQuery", [&] {
        // The relation is valid here, so the refusal can only come from the empty memory manager.
        ETQuery(AutoPtr<ETRelationalExpr>(new ScriptedRelation(1, {})), AutoPtr<ETMemoryManager>());
    }));
}

TEST_F(StatementNodesTest, AProcedureCallTakesOnlyAProcedureNode)
{
    ETProcedure* procedure = new EmptyProcedure();
    // The braces matter: with parentheses the line would declare a function taking a parameter
    // named procedure, and no call would be built.
    ETProcedureCall call{AutoPtr<ETRelationalExpr>(procedure)};
    EXPECT_EQ(std::vector<std::string>{"GetAsProcedureCall"}, AnsweredCasts(call));
    EXPECT_EQ(ET_NT_STMT_PROCEDURE_CALL, call.GetNodeType());
    EXPECT_EQ("ETProcedureCall", call.GetLogString().GetAsUTF8());
    EXPECT_EQ(procedure, call.GetProcedure());
    EXPECT_EQ(procedure, call.GetChild(0));
    EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETree/Statement/ETProcedureCall", [&] { call.GetChild(1); }));
    EXPECT_EQ(ET_NT_RX_PROCEDURE, procedure->GetNodeType());
    EXPECT_EQ("ETProcedure: none", procedure->GetLogString().GetAsUTF8());
    NamingVisitor visitor;
    call.AcceptVisitor(&visitor);
    // The same visitor goes to both nodes. Accepting it on the call does not descend into the
    // procedure, or "VisitProcedure" would be recorded twice.
    procedure->AcceptVisitor(&visitor);
    EXPECT_EQ(std::vector<std::string>({"VisitProcedureCall", "VisitProcedure"}), visitor.m_visits);

    // A table node (type 67) and no node at all are refused.
    for (ETRelationalExpr* other :
         {static_cast<ETRelationalExpr*>(new ScriptedRelation(1, {})), static_cast<ETRelationalExpr*>(nullptr)})
    {
        // The pointer is wrapped inside the lambda, so the lambda may run only once for each node;
        // a second run would hand the same node to a second owner.
        EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETree/Statement/ETProcedureCall",
                                   [&] { ETProcedureCall{AutoPtr<ETRelationalExpr>(other)}; }));
    }
}

TEST_F(StatementNodesTest, RowCountEachSetRunsWithinOneExecutionAndEndingTwiceEndsOnce)
{
    RecordingStatement statement;
    EXPECT_EQ(std::vector<std::string>{"GetAsRowCountStatement"}, AnsweredCasts(statement));
    // Zero sets are refused before DoBeginExecution is reached: no "Begin(0)" appears in the calls
    // compared at the end.
    EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETree/Statement/ETRowCountStatement",
                               [&] { statement.BeginExecution(0); }));
    // Without a begin the set is refused before DoExecuteCurrentParamSet, so this call leaves no
    // "Execute" either.
    EXPECT_TRUE(RaisesInternal("InvalidOperation", "ExecuteCurrentParamSet", "ETree/Statement/ETRowCountStatement",
                               [&] { statement.ExecuteCurrentParamSet(); }));
    statement.BeginExecution(2);
    EXPECT_TRUE(statement.IsExecuting());
    EXPECT_EQ("", RunSet(statement));
    EXPECT_EQ("", RunSet(statement));
    EXPECT_EQ(0u, statement.GetRemainingParamSets());
    // The begin announced two sets and both are used up, so a third is refused although
    // EndExecution has not been called yet.
    EXPECT_TRUE(RaisesInternal("InvalidOperation", "ExecuteCurrentParamSet", "ETree/Statement/ETRowCountStatement",
                               [&] { statement.ExecuteCurrentParamSet(); }));
    statement.EndExecution();
    // The second end finds nothing executing and must not reach DoEndExecution; the list below has
    // one "End" after the two sets.
    statement.EndExecution();
    EXPECT_FALSE(statement.IsExecuting());
    // An execution never ended is ended by the next begin.
    statement.BeginExecution(1);
    // The "End" between the two "Begin(1)" comes from this call, which closes the open execution
    // before it starts its own.
    statement.BeginExecution(1);
    // The last "Begin(1)" has no "End" because that execution is still open when the calls are
    // compared.
    EXPECT_EQ(std::vector<std::string>({"Begin(2)", "Execute", "Execute", "End", "Begin(1)", "End", "Begin(1)"}),
              statement.m_calls);
}

TEST_F(StatementNodesTest, RowCountAFailedSetPassesItsErrorOnAndTheRemainingSetsRunOnAFreshExecution)
{
    RecordingStatement statement;
    statement.m_failingSets = {2};
    statement.BeginExecution(3);
    EXPECT_EQ("", RunSet(statement));
    EXPECT_EQ("ColumnNotFound", RunSet(statement));
    // The failed call itself has already ended the old execution and begun a new one, so the
    // caller goes on without calling BeginExecution.
    EXPECT_TRUE(statement.IsExecuting());
    // A failed set counts as used: of three sets one ran and one failed, which leaves 3 - 2 = 1.
    EXPECT_EQ(1u, statement.GetRemainingParamSets());
    EXPECT_EQ("", RunSet(statement));
    statement.EndExecution();
    // The second "Execute" is the one that failed. "End" and "Begin(1)" follow it within the same
    // call, and the last "End" is the caller's.
    EXPECT_EQ(std::vector<std::string>({"Begin(3)", "Execute", "Execute", "End", "Begin(1)", "Execute", "End"}),
              statement.m_calls);

    // A failure in the last set leaves the statement idle.
    RecordingStatement last;
    last.m_failingSets = {2};
    last.BeginExecution(2);
    RunSet(last);
    EXPECT_EQ("ColumnNotFound", RunSet(last));
    // No set is left after the failure (2 - 2 = 0), so the execution is ended but not begun again;
    // a begin with zero sets would be refused.
    EXPECT_FALSE(last.IsExecuting());
    EXPECT_EQ(std::vector<std::string>({"Begin(2)", "Execute", "Execute", "End"}), last.m_calls);
}

TEST_F(StatementNodesTest, RowCountAFailedReBeginKeepsTheSetsOwnErrorAndIsRaisedForTheNextSet)
{
    RecordingStatement statement;
    statement.m_failingSets = {1};
    // The first begin runs; the re-begin after set 1 fails.
    statement.m_failingBegins = {2};
    statement.BeginExecution(3);
    // Two errors arise in this call, the set's and that of the begin after it. The caller gets the
    // set's own; the other is kept for the next call.
    EXPECT_EQ("ColumnNotFound", RunSet(statement));
    EXPECT_FALSE(statement.IsExecuting());
    // Set 2 gets the re-begin's own error, not the internal one; set 3 then
    // runs on an execution begun again.
    EXPECT_EQ("DivisionByZero", RunSet(statement));
    // Set 2 is spent on delivering the kept error and never reaches DoExecuteCurrentParamSet, but
    // the same call begins again for the one set left.
    EXPECT_TRUE(statement.IsExecuting());
    EXPECT_EQ("", RunSet(statement));
    statement.EndExecution();
    // The failed "Begin(2)" has no "End", since nothing was started. The sets go 3, then 2 after
    // the failed one, then 1 after the one that only delivered the error.
    EXPECT_EQ(std::vector<std::string>({"Begin(3)", "Execute", "End", "Begin(2)", "Begin(1)", "Execute", "End"}),
              statement.m_calls);
}

TEST_F(StatementNodesTest, AClauseHandsTheRequestToItsValueAndAListOpensAndClosesInOrder)
{
    ETreeTesting::ProbeValue* value = new ETreeTesting::ProbeValue({TestCell::Int32(5)});
    SharedPtr<ETSetClause> clause(new ETSetClause(3, ETreeTesting::Shared(value)));
    EXPECT_EQ(3u, clause->GetColumnIndex());
    EXPECT_EQ(ET_NT_SET_CLAUSE, clause->GetNodeType());
    EXPECT_EQ("ETSetClause", clause->GetLogString().GetAsUTF8());
    EXPECT_EQ(value, clause->GetChild(0));
    ETDataRequest request(SQL_INTEGER, false);
    EXPECT_FALSE(clause->RetrieveData(request));
    int32_t delivered = 0;
    // Copying the bytes avoids any assumption about the alignment of the buffer.
    std::memcpy(&delivered, request.GetSqlData()->GetBuffer(), sizeof(delivered));
    EXPECT_EQ(5, delivered);
    // The index is a usable one, so the refusal is for the missing value expression.
    EXPECT_TRUE(FerrowTest::RaisesA<SEInvalidArgumentException>([&] { ETSetClause(0, SharedPtr<ETValueExpr>()); }));

    // A list without clauses can be opened and closed; there is no lower limit on its length.
    ETSetClauseList empty;
    empty.Open();
    empty.Close();
    EXPECT_EQ(0u, empty.GetChildCount());

    ETSetClauseList list;
    list.AppendNode(clause);
    ETreeTesting::ProbeValue* second = new ETreeTesting::ProbeValue({TestCell::Int32(6)});
    list.AppendNode(SharedPtr<ETSetClause>(new ETSetClause(0, ETreeTesting::Shared(second))));
    EXPECT_EQ(ET_NT_SET_CLAUSE_LIST, list.GetNodeType());
    EXPECT_EQ("ETSetClauseList", list.GetLogString().GetAsUTF8());
    EXPECT_EQ(2u, list.GetChildCount());
    // Opening the list has to reach each clause's value, which the probes report; closing must
    // reach the same ones.
    list.Open();
    EXPECT_TRUE(value->IsOpen());
    EXPECT_TRUE(second->IsOpen());
    list.Close();
    EXPECT_FALSE(value->IsOpen());
    EXPECT_FALSE(second->IsOpen());
    NamingVisitor visitor;
    clause->AcceptVisitor(&visitor);
    list.AcceptVisitor(&visitor);
    // Only two names are expected: accepting a visitor on the list does not pass it on to its two
    // clauses.
    EXPECT_EQ(std::vector<std::string>({"VisitSetClause", "VisitSetClauseList"}), visitor.m_visits);
}
