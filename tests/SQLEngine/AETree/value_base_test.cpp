// The value base: its column answers, name matching, downcasts and logging;
// value lists; the forwarding of one-operand values; the coercion handler's
// operations by lookup code.
#include "ae_tree_testing.h"

#include "FakeLogger.h"
#include "MemoryCoercionHandler.h"
#include "SQLEngine/AEBuilder/AEQColumnName.h"
#include "SQLEngine/AETree/Value/AEBinaryValueExpr.h"
#include "SQLEngine/AETree/Value/AENegate.h"
#include "SQLEngine/AETree/Value/AEOperatorValues.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/SESqlEngineException.h"

#include <sqlext.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace AETreeTesting;

namespace {

using Shared = SharedPtr<AEValueExpr>;

// The first parameter of the invalid-operation error an action raises.
template <class Action>
std::string RaisedOperation(Action in_action)
{
    const std::vector<std::string> parameters = RaisedParameters<SEInvalidOperationException>(in_action);
    // An error without parameters gives an empty string, which equals none of the operation names
    // the tests expect, so the comparison fails instead of reading past the end.
    return parameters.empty() ? std::string() : parameters.front();
}

TEST(ValueBaseTest, AFreshValueAnswersTheDefaultsAndHasNoType)
{
    Leaf value("v");
    EXPECT_EQ(0u, value.GetColumnSize());
    EXPECT_EQ(Tavro::DSI::DSI_NULLABLE_UNKNOWN, value.IsNullable());
    EXPECT_TRUE(value.IsUnnamed());
    EXPECT_TRUE(value.IsSortable());
    EXPECT_EQ(Tavro::DSI::DSI_PRED_SEARCHABLE, value.GetSearchable());
    EXPECT_EQ(Tavro::DSI::DSI_READ_ONLY, value.GetUpdatable());
    // The untyped default; the test of one-operand values sets 1 on its operand to tell a
    // forwarded answer from this one.
    EXPECT_EQ(2, value.GetCollatingCoercibility());
    EXPECT_FALSE(value.IsAutoUnique());
    EXPECT_FALSE(value.IsCaseSensitive());
    // A collation is present even before the value has a type, so callers can compare text without
    // a null check here.
    EXPECT_FALSE(value.GetCollation().IsNull());
    EXPECT_FALSE(value.HasDynamicParameter());
    EXPECT_FALSE(value.IsNullValue());
    EXPECT_EQ(nullptr, value.GetMaterializedExpr());
    // Column answers have defaults but the type has none: asking for it raises, and the error
    // names the operation.
    EXPECT_EQ("GetMetadata", RaisedOperation([&] { value.GetMetadata(); }));

    // With a type, the size comes from it: the type's own for a number, the
    // column's length for a character type.
    TypedLeaf integer("i");
    integer.Typed(SQL_INTEGER);
    // Ten is the number of decimal digits of a 32-bit integer; no length was given to the leaf.
    EXPECT_EQ(10u, integer.GetColumnSize());
    TypedLeaf text("t");
    // After the type come precision, scale and length; -1 leaves the first two unspecified, so 42
    // can only be the column's length.
    text.Typed(SQL_VARCHAR, -1, -1, 42);
    EXPECT_EQ(42u, text.GetColumnSize());
}

TEST(ValueBaseTest, BaseNamesFallBackToTheNames)
{
    Leaf value("v");
    // This is the value's own record and not a copy, so each assignment below changes what the
    // value answers next.
    Tavro::DSI::DSIColumnMetadata* metadata = value.GetColumnMetadata();
    metadata->m_name = tavro_wstring("col");
    metadata->m_tableName = tavro_wstring("tab");
    EXPECT_EQ("col", value.GetBaseName().GetAsUTF8());
    EXPECT_EQ("tab", value.GetBaseTableName().GetAsUTF8());
    // An empty base name that has been set is still set: the answer becomes "" and no longer falls
    // back to "col". Only a name that was never assigned falls back.
    metadata->m_baseName = tavro_wstring("");
    metadata->m_baseTableName = tavro_wstring("origin");
    EXPECT_EQ("", value.GetBaseName().GetAsUTF8());
    EXPECT_EQ("origin", value.GetBaseTableName().GetAsUTF8());

    AEQColumnName name;
    metadata->m_schemaName = tavro_wstring("s");
    metadata->m_catalogName = tavro_wstring("c");
    // The qualified name takes the table's name, "tab", and not its base name, "origin", which is
    // set by now.
    value.GetQColName(name);
    EXPECT_EQ("c.s.tab.col", (name.m_catalogName + tavro_wstring(".") + name.m_schemaName + tavro_wstring(".") +
                              name.m_tableName + tavro_wstring(".") + name.m_columnName)
                                 .GetAsUTF8());
}

// One written name and the two sensitivities it is matched under. An empty table or catalog is a
// part that was not written, and it restricts nothing.
struct MatchCase
{
    const char* m_column;
    bool m_isColumnQuoted;
    const char* m_table;
    bool m_isTableQuoted;
    const char* m_catalog;
    // Applies to each part written without quotes; the next field applies to each part written
    // with them.
    bool m_isUnquotedCaseSensitive;
    bool m_isQuotedCaseSensitive;
    bool m_matches;
};

TEST(ValueBaseTest, MatchNameComparesEachWrittenPartUnderItsOwnQuoting)
{
    Leaf value("v");
    Tavro::DSI::DSIColumnMetadata* metadata = value.GetColumnMetadata();
    metadata->m_name = tavro_wstring("Price");
    metadata->m_tableName = tavro_wstring("Orders");
    metadata->m_schemaName = tavro_wstring("sales");
    metadata->m_catalogName = tavro_wstring("SPARK");
    // In the row with a quoted "orders", the unquoted column passes, but the table is compared
    // under the quoted sensitivity, which is on, and "orders" is not "Orders", so the whole name
    // fails. One failing part is enough, as the row with "spark" against "SPARK" shows when case
    // matters.
    const std::vector<MatchCase> cases = {
        // Only the column: any table.
        {"Price", false, "", false, "", true, true, true},
        {"price", false, "", false, "", false, true, true},
        {"price", false, "", false, "", true, false, false},
        // A quoted column under the quoted sensitivity, whatever the other.
        {"price", true, "", false, "", true, false, true},
        {"price", true, "", false, "", false, true, false},
        // Qualifier parts, each under its own quoting.
        {"Price", false, "orders", false, "", false, true, true},
        {"Price", false, "orders", true, "", false, true, false},
        {"Price", false, "Orders", true, "", false, true, true},
        {"Price", false, "Other", false, "", false, false, false},
        {"Price", false, "Orders", false, "spark", false, false, true},
        {"Price", false, "Orders", false, "spark", true, true, false},
        {"Cost", false, "", false, "", false, false, false},
    };
    for (const MatchCase& matchCase : cases)
    {
        AEQColumnName name;
        name.m_columnName = tavro_wstring(matchCase.m_column);
        name.m_isColumnNameQuoted = matchCase.m_isColumnQuoted;
        name.m_tableName = tavro_wstring(matchCase.m_table);
        name.m_isTableNameQuoted = matchCase.m_isTableQuoted;
        // The catalog's quoting flag keeps its default and no schema is written, so the rows
        // expect the catalog to follow the unquoted sensitivity.
        name.m_catalogName = tavro_wstring(matchCase.m_catalog);
        EXPECT_EQ(matchCase.m_matches,
                  value.MatchName(name, matchCase.m_isUnquotedCaseSensitive, matchCase.m_isQuotedCaseSensitive))
            << matchCase.m_column << " " << matchCase.m_table << " " << matchCase.m_catalog;
    }

    // A value without a name matches nothing.
    Leaf unnamed("u");
    AEQColumnName any;
    any.m_columnName = tavro_wstring("Price");
    // Both sensitivities are off, the most lenient comparison there is, and the missing name still
    // does not match.
    EXPECT_FALSE(unnamed.MatchName(any, false, false));
}

TEST(ValueBaseTest, EachFailedDowncastNamesItsOperation)
{
    Leaf value("v");
    // Selects the const overloads, which are separate functions and could name their operation
    // differently.
    const Leaf& constant = value;
    std::vector<std::string> raised;
    std::vector<std::string> raisedConst;
// Called once for each entry of the downcast list. It has to accept all three arguments of an
// entry although it uses only the operation.
#define AE_RAISE_DOWNCAST(Class, Operation, Name)                                   \
    raised.push_back(RaisedOperation([&] { value.Operation(); }));                  \
    raisedConst.push_back(RaisedOperation([&] { constant.Operation(); }));
    AE_VALUE_EXPR_DOWNCASTS(AE_RAISE_DOWNCAST)
#undef AE_RAISE_DOWNCAST
    const std::vector<std::string> expected = {
        "GetAsBinaryValueExpr", "GetAsUnaryValueExpr", "GetAsAggrFunction", "GetAsBooleanValue",
        "GetAsColumn", "GetAsCountStarAggrFunction", "GetAsDefault", "GetAsLiteral", "GetAsIntervalLiteral",
        "GetAsParameter", "GetAsProxyColumn", "GetAsSearchedCase", "GetAsSearchedWhenClause", "GetAsSimpleCase",
        "GetAsSimpleWhenClause", "GetAsCustomAggregateFn", "GetAsCustomScalarFn", "GetAsScalarFn",
        "GetAsRelationshipColumn"};
    // The order is that of the downcast list, so a downcast added there needs its name at the same
    // place in the expected names.
    EXPECT_EQ(expected, raised);
    EXPECT_EQ(expected, raisedConst);
    EXPECT_FALSE(value.IsBinaryValueExpr());
    EXPECT_FALSE(value.IsUnaryValueExpr());
    // The conversion to the base itself cannot fail and returns the same object.
    EXPECT_EQ(&value, value.GetAsValueExpr());
}

TEST(ValueBaseTest, LogColumnWritesTheNameAndTypeAsData)
{
    TypedLeaf value("v");
    value.Typed(SQL_INTEGER);
    // The name contains a format specifier on purpose. It must reach the log as plain text; used
    // as a format string, it would make the logger read an argument that was never passed.
    value.GetColumnMetadata()->m_name = tavro_wstring("100%s");
    FerrowTest::FakeLogger trace(Tavro::Support::LOG_TRACE);
    value.LogColumn(&trace);
    // At trace level there are three records: the function entrance, the name and the type.
    ASSERT_EQ(3u, trace.Records().size());
    EXPECT_EQ("LogFunctionEntrance", trace.Records()[0].operation);
    EXPECT_EQ("Tavro::SQLEngine|AEValueExpr|LogColumn", trace.Records()[0].where);
    EXPECT_EQ("Tavro::DSI|DSIColumn|LogColumn", trace.Records()[1].where);
    EXPECT_EQ("\tName: 100%s", trace.Records()[1].text);
    EXPECT_EQ("\tType: " + value.GetMetadata()->GetTypeName().GetAsUTF8(), trace.Records()[2].text);

    FerrowTest::FakeLogger debug(Tavro::Support::LOG_DEBUG);
    value.LogColumn(&debug);
    // At debug level the entrance record is dropped, while the name and the type are still
    // written.
    ASSERT_EQ(2u, debug.Records().size());
    EXPECT_EQ("LogTrace", debug.Records()[0].operation);
}

TEST(ValueBaseTest, ACopyKeepsItsMetadataAndFlagsButNoExecutionNode)
{
    TypedLeaf value("v");
    value.Typed(SQL_DECIMAL, 12, 3);
    value.GetColumnMetadata()->m_label = tavro_wstring("label");
    // Any non-null address will do, because the test only needs the original to have one set and
    // never follows it.
    value.SetMaterializedExpr(reinterpret_cast<ETValueExpr*>(&value));
    // The cast makes the clone go through the base class, so the result has to keep the type and
    // the column record without the caller knowing the concrete class.
    AutoPtr<AEValueExpr> copy = CloneNode(static_cast<const AEValueExpr&>(value));
    EXPECT_EQ(nullptr, copy->GetMaterializedExpr());
    // Different pointers with equal contents: the copy owns its own type and column record, and
    // changing one value leaves the other alone.
    EXPECT_NE(value.GetMetadata(), copy->GetMetadata());
    EXPECT_EQ(12, copy->GetMetadata()->GetPrecision());
    EXPECT_NE(value.GetColumnMetadata(), copy->GetColumnMetadata());
    EXPECT_EQ("label", copy->GetColumnMetadata()->m_label.GetAsUTF8());
}

TEST(ValueListTest, AddReplaceFindAndCompare)
{
    // Leaves given this vector add their name to it when destroyed. It is declared outside the
    // block so that it is still there when the lists go.
    std::vector<std::string> destroyed;
    {
        AEValueList list;
        // AddNode returns the index of the new element, which is the list's length before the
        // call.
        EXPECT_EQ(0u, list.AddNode(MakeLeaf<Shared>("a", &destroyed)));
        EXPECT_EQ(1u, list.AddNode(MakeLeaf<Shared>("b", &destroyed)));
        EXPECT_EQ(2u, list.AddNode(MakeLeaf<Shared>("c", &destroyed)));
        EXPECT_EQ(&list, list.GetChild(2)->GetParent());

        // The replaced element is handed back to the caller instead of being destroyed, and the
        // new one takes over its index and gets the list as its parent.
        Shared former = list.ReplaceNode(1, MakeLeaf<Shared>("d", &destroyed));
        EXPECT_EQ("b", static_cast<Leaf*>(former.Get())->Name());
        EXPECT_EQ("d", static_cast<Leaf*>(list.GetChild(1))->Name());
        EXPECT_EQ(&list, list.GetChild(1)->GetParent());
        // Lets go of "b" now, so its name is recorded before the vector is cleared. Held to the
        // end of the block, it would appear among the names checked last.
        former = Shared();
        // The list has three elements, so 3 is the first index that is out of range. Replacing
        // does not append.
        EXPECT_THROW(list.ReplaceNode(3, MakeLeaf<Shared>("e")), SEInvalidArgumentException);
        EXPECT_THROW(list.AddNode(Shared()), SEInvalidArgumentException);
        EXPECT_THROW(list.GetChild(3), SEInvalidArgumentException);

        // A value that no search here can return, used to show that a failed search leaves the
        // index untouched.
        size_t index = 99;
        Leaf probe("c");
        // The range includes its start and excludes its end: 0 to 3 reaches "c" at index 2, 0 to 2
        // stops before it, and 2 to 2 is empty.
        EXPECT_TRUE(list.FindNode(&probe, 0, 3, index));
        EXPECT_EQ(2u, index);
        index = 99;
        EXPECT_FALSE(list.FindNode(&probe, 2, 2, index));
        EXPECT_FALSE(list.FindNode(&probe, 0, 2, index));
        EXPECT_EQ(99u, index);

        // Equal by length alone; the elements decide equivalence.
        AEValueList other;
        other.AddNode(MakeLeaf<Shared>("x"));
        other.AddNode(MakeLeaf<Shared>("y"));
        other.AddNode(MakeLeaf<Shared>("z"));
        EXPECT_TRUE(list.IsEqual(&other));
        EXPECT_FALSE(list.IsEquivalent(&other));
        EXPECT_TRUE(list.IsEquivalent(&*CloneNode(list)));
        // A value that is not a list is unequal, whatever it holds.
        Leaf notAList("a");
        EXPECT_FALSE(list.IsEqual(&notAList));

        AutoPtr<AEValueList> copy = CloneNode(list);
        for (size_t i = 0; i < copy->GetChildCount(); ++i)
        {
            // The copy holds clones of the elements and not shared pointers to them, and each
            // clone has the copy as its parent.
            EXPECT_NE(list.GetChild(i), copy->GetChild(i));
            EXPECT_EQ(copy.Get(), copy->GetChild(i)->GetParent());
        }
        // Drops the names recorded so far, "b" and the leaves of the temporary clone above, so
        // that only the destruction at the end of the block is compared.
        destroyed.clear();
    }
    // The copy went first (it was made last), each list from its last element
    // to its first.
    EXPECT_EQ((std::vector<std::string>{"c", "d", "a", "c", "d", "a"}), destroyed);
}

TEST(ValueListTest, ADynamicParameterAnywhereInTheListIsSeen)
{
    AEValueList list;
    list.AddNode(Typed("a", SQL_INTEGER));
    EXPECT_FALSE(list.HasDynamicParameterExpr());
    // Placed between two ordinary values, so a search that looked only at the first or the last
    // element would miss it.
    list.AddNode(Shared(new MarkerLeaf()));
    list.AddNode(Typed("b", SQL_INTEGER));
    EXPECT_TRUE(list.HasDynamicParameterExpr());
    // An empty list has no parameter.
    EXPECT_FALSE(AEValueList().HasDynamicParameterExpr());
}

TEST(UnaryValueTest, TheOperandDescribesTheTypeAndTheNodeKeepsItsNames)
{
    Shared operand = Typed("x", SQL_VARCHAR, -1, -1, 20);
    Tavro::DSI::DSIColumnMetadata* operandMetadata = operand->GetColumnMetadata();
    operandMetadata->m_nullable = Tavro::DSI::DSI_NO_NULLS;
    operandMetadata->m_searchable = Tavro::DSI::DSI_PRED_CHAR;
    operandMetadata->m_caseSensitive = true;
    // Like the settings around it, this differs from the default of a fresh value, which is 2, so
    // a node that answered for itself would be noticed.
    operandMetadata->m_collatingCoercibility = static_cast<Tavro::DSI::DSICollatingCoercibility>(1);
    operandMetadata->m_name = tavro_wstring("x");

    AENegate negate(operand);
    EXPECT_TRUE(negate.IsUnaryValueExpr());
    EXPECT_EQ(&negate, negate.GetAsUnaryValueExpr());
    // The same pointers, not equal copies: the node passes on the operand's records, and a change
    // to the operand shows through the negation at once.
    EXPECT_EQ(operand->GetMetadata(), negate.GetMetadata());
    EXPECT_EQ(operandMetadata, negate.GetColumnMetadata());
    EXPECT_EQ(20u, negate.GetColumnSize());
    EXPECT_EQ(Tavro::DSI::DSI_NO_NULLS, negate.IsNullable());
    EXPECT_EQ(Tavro::DSI::DSI_PRED_CHAR, negate.GetSearchable());
    EXPECT_TRUE(negate.IsCaseSensitive());
    EXPECT_EQ(1, negate.GetCollatingCoercibility());
    EXPECT_EQ(operandMetadata->m_collation.Get(), negate.GetCollation().Get());
    // The names and the naming are the node's own.
    tavro_wstring name;
    // The operand is named "x", yet the negation has no name, because an expression over a column
    // is not that column.
    negate.GetName(name);
    EXPECT_EQ("", name.GetAsUTF8());
    EXPECT_TRUE(negate.IsUnnamed());

    AutoPtr<AENegate> copy = CloneNode(negate);
    // The clone has an operand of its own, with the clone as its parent, and its forwarded answers
    // come from that operand.
    EXPECT_NE(operand.Get(), copy->GetOperand());
    EXPECT_EQ(copy.Get(), copy->GetOperand()->GetParent());
    EXPECT_EQ(Tavro::DSI::DSI_NO_NULLS, copy->IsNullable());

    // A null operand is refused in the constructor. The braces matter: with parentheses the line
    // would declare a function instead of making an object.
    EXPECT_EQ(std::vector<std::string>({"../../../Include/SQLEngine/AETree/AEUnaryExprT"}),
              RaisedParameters<SEInvalidArgumentException>([] { AENegate orphan{Shared()}; }));
}

// A negation the data source types wider than its operand is described by
// that type whole, its column size too.
TEST(UnaryValueTest, ANegationOfItsOwnTypeHasThatTypesColumnSize)
{
    // Each size belongs to the negation's own type: 10 digits for INTEGER, 19 for BIGINT and 15
    // for DOUBLE.
    const struct
    {
        int16_t operandType;
        int16_t ownType;
        uint32_t size;
    } cases[] = {
        {SQL_TINYINT, SQL_INTEGER, 10},
        {SQL_SMALLINT, SQL_INTEGER, 10},
        {SQL_INTEGER, SQL_BIGINT, 19},
        {SQL_VARCHAR, SQL_DOUBLE, 15},
    };
    for (const auto& one : cases)
    {
        SCOPED_TRACE(one.operandType);
        // Only the VARCHAR operand gets a length. Its 20 differs from the expected 15, so a size
        // taken from the operand would fail the check.
        AENegate negate(Typed("x", one.operandType, -1, -1, SQL_VARCHAR == one.operandType ? 20 : -1),
                        MakeType(one.ownType));
        EXPECT_EQ(one.ownType, negate.GetMetadata()->GetSqlType());
        EXPECT_EQ(one.size, negate.GetColumnSize());
    }
}

// An aggregate sets its operand itself: until then the forwarded answers raise.
class LateOperand : public TestNode<AEUnaryValueExpr>
{
public:
    // Leaves the operand unset, a state the constructor of a negation does not allow.
    LateOperand() = default;
};

TEST(UnaryValueTest, ForwardedAnswersRaiseWithoutAnOperand)
{
    LateOperand node;
    // The operand's place is counted even while it is empty, so code that walks the children must
    // expect a null child.
    EXPECT_EQ(1u, node.GetChildCount());
    EXPECT_EQ(nullptr, node.GetChild(0));
    // Each error names the question that was asked, not a common helper, so the message shows
    // which answer was wanted too early.
    EXPECT_EQ("GetMetadata", RaisedOperation([&] { node.GetMetadata(); }));
    EXPECT_EQ("IsNullable", RaisedOperation([&] { node.IsNullable(); }));
    EXPECT_EQ("GetColumnMetadata", RaisedOperation([&] { node.GetColumnMetadata(); }));
    // Setting the operand is all it takes; the next question is forwarded to it.
    node.SetOperand(Typed("x", SQL_INTEGER));
    EXPECT_EQ(SQL_INTEGER, node.GetMetadata()->GetSqlType());
}

TEST(CoercionDispatchTest, EachArithmeticCodeAsksItsOwnOperations)
{
    FerrowTest::MemoryCoercionHandler handler;
    // The handler answers REAL and the label "driver" for arithmetic. Both operands are INTEGER,
    // so a REAL result can only have come from the handler.
    handler.AnswerArithmetic(SQL_REAL, "driver");
    Shared left = Typed("l", SQL_INTEGER);
    Shared right = Typed("r", SQL_INTEGER);
    // The order of the codes here fixes the order of the recorded calls that are compared after
    // the loop.
    for (AELookupTableCode code : {AE_LTC_ADD, AE_LTC_SUBTRACT, AE_LTC_DIVIDE, AE_LTC_MULTIPLY})
    {
        AutoPtr<Tavro::Support::SqlTypeMetadata> type =
            DSIICoerceType(&handler, *left->GetMetadata(), *right->GetMetadata(), 4, 4, code);
        ASSERT_FALSE(type.IsNull());
        EXPECT_EQ(SQL_REAL, type->GetSqlType());
        // A new record for each code, so a label left by the previous code cannot satisfy the
        // check.
        Tavro::DSI::DSIColumnMetadata result;
        DSIICoerceColumnMetadata(&handler, *left->GetColumnMetadata(), *right->GetColumnMetadata(), result, code);
        EXPECT_EQ("driver", result.m_label.GetAsUTF8());
    }
    // Each code makes exactly two calls, the type first and then the column metadata, and neither
    // goes to another code's operation.
    EXPECT_EQ((std::vector<std::string>{"Plus", "PlusColumnMetadata", "Minus", "MinusColumnMetadata", "Divide",
                                        "DivideColumnMetadata", "Multiply", "MultiplyColumnMetadata"}),
              handler.GetCalls());

    Tavro::DSI::DSIColumnMetadata result;
    // Codes outside the four arithmetic ones raise from both functions; they are not passed to
    // some nearby operation of the handler.
    EXPECT_THROW(DSIICoerceType(&handler, *left->GetMetadata(), *right->GetMetadata(), 4, 4, AE_LTC_BOOLEAN),
                 SEInvalidArgumentException);
    EXPECT_THROW(DSIICoerceColumnMetadata(&handler, result, result, result, AE_LTC_UNION), SEInvalidArgumentException);
}

} // namespace
