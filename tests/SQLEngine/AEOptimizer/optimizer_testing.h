// Optimizer passes over trees built from SQL text, with a short outline of
// the relational tree and its conditions (the consistency check runs on
// every outline taken), over the manipulator tests' tables and a to f
// (x, y, z INTEGER).
#pragma once

#include "../AEManipulator/manipulator_testing.h"

#include "SQLEngine/AETree/Boolean/AEBooleanNodes.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEValueList.h"

#include <map>
#include <string>

namespace OptimizerTesting {

using namespace ManipulatorTesting;

inline std::string Narrow(const tavro_wstring& in_text)
{
    return in_text.GetAsUTF8();
}

// The log text's part before ": ", the node's class.
inline std::string ClassName(const AENode& in_node)
{
    const std::string text = Narrow(in_node.GetLogString());
    return text.substr(0, text.find(':'));
}

// A value: a column as relation.column, a literal as written, a parameter
// as ?, anything else by its class.
inline std::string ValueText(AENode* in_value)
{
    switch (in_value->GetNodeType())
    {
    case AE_NT_VX_COLUMN:
    {
        AEColumn* column = in_value->GetAsValueExpr()->GetAsColumn();
        tavro_wstring relation;
        column->GetNamedRelationalExpr()->GetTableName(relation);
        tavro_wstring name;
        column->GetName(name);
        return Narrow(relation) + "." + Narrow(name);
    }
    case AE_NT_VX_LITERAL:
    {
        const std::string text = Narrow(in_value->GetLogString());
        const size_t start = text.find(": ") + 2;
        return text.substr(start, text.find(';') - start);
    }
    case AE_NT_VX_PARAMETER:
        return "?";
    default:
        return ClassName(*in_value);
    }
}

inline std::string ListText(AENode* in_list)
{
    std::string text;
    for (size_t index = 0; index < in_list->GetChildCount(); ++index)
    {
        text += (0 == index ? "" : ",") + ValueText(in_list->GetChild(index));
    }
    return text;
}

inline std::string Shape(AENode* in_node);

// A condition: comparisons with their operator signs, AND and OR written
// out (OR and NOT in parentheses), TRUE, IN and EXISTS with the outline of
// their subquery, other kinds by class.
inline std::string ConditionText(AENode* in_condition)
{
    static const std::map<std::string, std::string> SIGNS = {{"EQ", "="},  {"NE", "<>"}, {"GT", ">"},
                                                             {"GE", ">="}, {"LT", "<"},  {"LE", "<="}};
    switch (in_condition->GetNodeType())
    {
    case AE_NT_BX_AND:
        return ConditionText(in_condition->GetChild(0)) + " AND " + ConditionText(in_condition->GetChild(1));
    case AE_NT_BX_OR:
        return "(" + ConditionText(in_condition->GetChild(0)) + " OR " + ConditionText(in_condition->GetChild(1)) + ")";
    case AE_NT_BX_NOT:
        return "NOT(" + ConditionText(in_condition->GetChild(0)) + ")";
    case AE_NT_BX_BOOLEANTRUE:
        return "TRUE";
    case AE_NT_BX_IN:
    {
        AENode* right = in_condition->GetChild(1);
        return ListText(in_condition->GetChild(0)) + " IN " +
               (right->IsRelationalExpr() ? Shape(right) : "(" + ListText(right) + ")");
    }
    case AE_NT_BX_EXISTS:
        return "EXISTS " + Shape(in_condition->GetChild(0));
    case AE_NT_BX_COMPARISON:
    {
        const std::string text = Narrow(in_condition->GetLogString());
        return ListText(in_condition->GetChild(0)) + SIGNS.at(text.substr(text.find(": ") + 2)) +
               ListText(in_condition->GetChild(1));
    }
    default:
        return ClassName(*in_condition);
    }
}

// The relational tree: tables by name, "a x b" for a cross join,
// "a JOIN[cond] b" (LEFT, RIGHT, FULL for outer joins), "select[cond](...)",
// and other relations by class over their relational children.
inline std::string Shape(AENode* in_node)
{
    static const std::map<AEJoinType, std::string> JOINS = {{AE_INNER_JOIN, "JOIN"},
                                                            {AE_LEFT_OUTER_JOIN, "LEFT"},
                                                            {AE_RIGHT_OUTER_JOIN, "RIGHT"},
                                                            {AE_FULL_OUTER_JOIN, "FULL"}};
    switch (in_node->GetNodeType())
    {
    case AE_NT_STMT_QUERY:
        return Shape(in_node->GetChild(0));
    case AE_NT_RX_TABLE:
    {
        tavro_wstring name;
        in_node->GetAsRelationalExpr()->GetAsTable()->GetTableName(name);
        return Narrow(name);
    }
    case AE_NT_RX_CROSSJOIN:
        return "(" + Shape(in_node->GetChild(0)) + " x " + Shape(in_node->GetChild(1)) + ")";
    case AE_NT_RX_JOIN:
    {
        AEJoin* join = in_node->GetAsRelationalExpr()->GetAsJoin();
        return "(" + Shape(join->GetLeftOperand()) + " " + JOINS.at(join->GetJoinType()) + "[" +
               ConditionText(join->GetJoinCond()) + "] " + Shape(join->GetRightOperand()) + ")";
    }
    case AE_NT_RX_SELECT:
    {
        AESelect* select = in_node->GetAsRelationalExpr()->GetAsSelect();
        return "select[" + ConditionText(select->GetSelectCond()) + "](" + Shape(select->GetOperand()) + ")";
    }
    default:
    {
        std::string text = ClassName(*in_node) + "(";
        bool isFirst = true;
        for (size_t index = 0; index < in_node->GetChildCount(); ++index)
        {
            AENode* child = in_node->GetChild(index);
            if ((nullptr != child) && child->IsRelationalExpr())
            {
                text += (isFirst ? "" : ", ") + Shape(child);
                isFirst = false;
            }
        }
        return text + ")";
    }
    }
}

inline std::shared_ptr<FerrowTest::MemoryCatalog> OptimizerCatalog()
{
    auto catalog = StatementCatalog();
    const FerrowTest::MemoryColumnType integer{SQL_INTEGER};
    for (const wchar_t* name : {L"a", L"b", L"c", L"d", L"e", L"f"})
    {
        catalog->m_tables.push_back({L"", L"", name, {L"x", L"y", L"z"}, {}, {integer, integer, integer}});
    }
    return catalog;
}

class OptimizerTest : public ManipulatorTest
{
protected:
    OptimizerTest()
    {
        m_catalog = OptimizerCatalog();
        Reengine();
    }

    DSIExtDataEngineContext* Context() { return m_engine->GetContext(); }

    // The WHERE condition of the statement, its place left TRUE.
    AutoPtr<AEBooleanExpr> Where(const std::string& in_condition)
    {
        AESelect* select = Relation(Tree("SELECT a.x FROM a WHERE " + in_condition), AE_NT_RX_SELECT)->GetAsSelect();
        AutoPtr<AEBooleanExpr> condition = select->TakeSelectCond();
        select->SetSelectCond(AutoPtr<AEBooleanExpr>(new AEBooleanTrue()));
        return condition;
    }

    static std::string Text(const AutoPtr<AEBooleanExpr>& in_condition)
    {
        return in_condition.IsNull() ? "(empty)" : ConditionText(in_condition.Get());
    }

    // The outline after the consistency check, which a fault fails.
    static std::string CheckedShape(AENode* in_root)
    {
        EXPECT_EQ("", TreeConsistency::TreeFaults(in_root));
        return Shape(in_root);
    }
};

} // namespace OptimizerTesting
