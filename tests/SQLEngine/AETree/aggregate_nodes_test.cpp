// The aggregates: operand checks, result types and column metadata, the
// coercion handler's say, log strings, equality, and driver aggregates.
#include "ae_tree_testing.h"
#include "value_function_testing.h"

#include "SQLEngine/AEBuilder/AEInvalidAetException.h"
#include "SQLEngine/DSIExtCoercionHandler.h"
#include "Support/DiagState.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <string>
#include <vector>

using namespace AETreeTesting;
using Tavro::Support::SqlTypeMetadata;

namespace {

using Shared = SharedPtr<AEValueExpr>;

// Handed to the aggregates whose types should come from the engine's own rules. The nodes get its
// address, so it has static storage and outlives them.
DSIExtCoercionHandler s_declining;

// The operand's type: SQL type, precision, scale, length.
struct OperandType
{
    // A negative precision, scale or length leaves the type factory's default in place, since
    // MakeType applies only values of 0 or more. A scale of 0, as in {SQL_NUMERIC, 134, 0}, is
    // therefore really set.
    int16_t m_sqlType;
    int16_t m_precision = -1;
    int16_t m_scale = -1;
    int64_t m_length = -1;
};

// A result type, or the name of the refused operand type.
struct AggregateCase
{
    // The expected values use -1 differently from the operand's: here it means that the attribute
    // is not compared, so a row such as SUM of INTEGER checks the result type alone.
    SEAggrFunctionID m_function;
    OperandType m_operand;
    int16_t m_resultType; // 0: refused
    int16_t m_precision = -1;
    int16_t m_scale = -1;
    int64_t m_length = -1;
};

// A column-like operand named c of table t in schema s of catalog k.
Shared NamedOperand(const OperandType& in_type)
{
    // The leaf gets a full set of column names so that a test can tell whether an aggregate drops
    // them. With an unnamed operand, the checks for null names would pass even if the aggregate
    // copied its operand's column.
    Shared operand = Typed("c", in_type.m_sqlType, in_type.m_precision, in_type.m_scale, in_type.m_length);
    Tavro::DSI::DSIColumnMetadata& column = *operand->GetColumnMetadata();
    column.m_name = tavro_wstring("c");
    column.m_tableName = tavro_wstring("t");
    column.m_schemaName = tavro_wstring("s");
    column.m_catalogName = tavro_wstring("k");
    column.m_unnamed = false;
    return operand;
}

TEST(AggregateNodesTest, EachAggregateTakesOrRefusesItsOperandType)
{
    // The decimal rows fit these sums. AVG adds 11 digits to precision and scale, capped at 134
    // without giving up integer digits: (10,2) gives (21,13), while (130,2) has 128 integer
    // digits, which leaves scale 134 - 128 = 6. SUM widens the precision to 134 and keeps the
    // scale. The deviations give precision 38 and the scale plus 11, capped at 37: 2 gives 13, and
    // 30 gives 37 instead of 41.
    const std::vector<AggregateCase> cases = {
        {SE_FUNCT_AVG, {SQL_DECIMAL, 10, 2}, SQL_DECIMAL, 21, 13},
        {SE_FUNCT_AVG, {SQL_DECIMAL, 130, 2}, SQL_DECIMAL, 134, 6},
        {SE_FUNCT_AVG, {SQL_NUMERIC, 134, 0}, SQL_DECIMAL, 134, 0},
        {SE_FUNCT_SUM, {SQL_DECIMAL, 10, 2}, SQL_DECIMAL, 134, 2},
        {SE_FUNCT_SUM, {SQL_INTEGER}, SQL_DOUBLE},
        {SE_FUNCT_AVG, {SQL_BIT}, SQL_DOUBLE},
        {SE_FUNCT_SUM, {SQL_INTERVAL_DAY_TO_SECOND, 3, -1, 5}, SQL_INTERVAL_DAY_TO_SECOND, 3, -1, 5},
        {SE_FUNCT_STDDEV, {SQL_DECIMAL, 10, 2}, SQL_DECIMAL, 38, 13},
        {SE_FUNCT_STDDEV_POP, {SQL_DECIMAL, 38, 30}, SQL_DECIMAL, 38, 37},
        {SE_FUNCT_VARIANCE, {SQL_SMALLINT}, SQL_DOUBLE},
        {SE_FUNCT_VARIANCE_POP, {SQL_REAL}, SQL_DOUBLE},
        {SE_FUNCT_MAX, {SQL_LONGVARCHAR, -1, -1, 5000}, SQL_LONGVARCHAR, -1, -1, 5000},
        {SE_FUNCT_MIN, {SQL_TYPE_DATE}, SQL_TYPE_DATE},
        {SE_FUNCT_STDDEV, {SQL_VARCHAR, -1, -1, 20}, 0},
        {SE_FUNCT_VARIANCE, {SQL_INTERVAL_DAY}, 0},
        {SE_FUNCT_AVG, {SQL_TYPE_DATE}, 0},
        {SE_FUNCT_SUM, {SQL_CHAR, -1, -1, 4}, 0},
        {SE_FUNCT_SUM, {SQL_WVARCHAR, -1, -1, 4}, 0},
        {SE_FUNCT_AVG, {SQL_VARBINARY, -1, -1, 4}, 0},
        {SE_FUNCT_MAX, {SQL_LONGVARBINARY, -1, -1, 4}, 0},
        {SE_FUNCT_AVG, {SQL_GUID}, 0},
    };
    for (const AggregateCase& test : cases)
    {
        const std::string label = SEGetStringForAggrFn(test.m_function).GetAsUTF8() + " of " + TypeName(test.m_operand.m_sqlType);
        // Construction is wrapped in a lambda because the type check runs in the constructor: the
        // refused rows pass it to RaisedSqlError, the accepted rows call it directly. It captures
        // the row by reference and is used only within this iteration.
        auto make = [&] {
            return AutoPtr<AEAggrFunction>(
                new AEAggrFunction(test.m_function, SE_SET_QUANTIFIER_ALL, NamedOperand(test.m_operand), &s_declining));
        };
        if (0 == test.m_resultType)
        {
            // Starts as a state other than the expected one, so the check below passes only if the
            // caught error really supplied its own.
            Tavro::Support::DiagState state = Tavro::Support::DIAG_GENERAL_ERROR;
            // The message key comes first, then its parameters in order: the operand's type name
            // and the function's name. If nothing is thrown, RaisedSqlError records a failure and
            // returns an empty list, which does not match either.
            EXPECT_EQ((std::vector<std::string>{"InvalidOperandTypeForSetFn", TypeName(test.m_operand.m_sqlType),
                                                SEGetStringForAggrFn(test.m_function).GetAsUTF8()}),
                      RaisedSqlError(make, &state))
                << label;
            EXPECT_EQ(Tavro::Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, state) << label;
            continue;
        }
        AutoPtr<AEAggrFunction> aggregate = make();
        const SqlTypeMetadata* type = aggregate->GetMetadata();
        EXPECT_EQ(test.m_resultType, type->GetSqlType()) << label;
        // Numeric results are signed here; COUNT, which is unsigned, has a test of its own.
        if (type->IsExactNumericType() || type->IsApproximateNumericType())
        {
            EXPECT_FALSE(type->IsUnsigned()) << label;
        }
        if (test.m_precision >= 0)
        {
            EXPECT_EQ(test.m_precision, type->GetPrecision()) << label;
        }
        if (test.m_scale >= 0)
        {
            EXPECT_EQ(test.m_scale, type->GetScale()) << label;
        }
        if (test.m_length >= 0)
        {
            EXPECT_EQ(static_cast<uint64_t>(test.m_length), type->GetLengthOrIntervalPrecision()) << label;
        }
        // A computed value of no table, whatever its operand.
        const Tavro::DSI::DSIColumnMetadata& column = *aggregate->GetColumnMetadata();
        // NamedOperand filled in the names and cleared m_unnamed, so these checks show that the
        // aggregate resets them and does not inherit them.
        EXPECT_TRUE(column.m_unnamed) << label;
        EXPECT_TRUE(column.m_name.IsNull() && column.m_tableName.IsNull() && column.m_schemaName.IsNull() &&
                    column.m_catalogName.IsNull())
            << label;
        // Compares addresses: even where MAX or MIN yields the operand's very type, the aggregate
        // must hold a type object of its own.
        EXPECT_NE(aggregate->GetOperand()->GetMetadata(), type) << label;
    }
}

TEST(AggregateNodesTest, CountIsAnUnsignedBigintAndCountStarASignedOne)
{
    // The operand's length of 300 must not reach the result. The size is 20 because the largest
    // unsigned 64-bit value, 18446744073709551615, has 20 digits.
    AEAggrFunction count(SE_FUNCT_COUNT, SE_SET_QUANTIFIER_DISTINCT, NamedOperand({SQL_VARCHAR, -1, -1, 300}),
                         &s_declining);
    EXPECT_EQ(SQL_BIGINT, count.GetMetadata()->GetSqlType());
    EXPECT_TRUE(count.GetMetadata()->IsUnsigned());
    EXPECT_EQ(20u, count.GetColumnMetadata()->m_charOrBinaryLength);
    EXPECT_EQ(20u, count.GetColumnSize());

    AECountStarAggrFunction countStar;
    EXPECT_EQ(SQL_BIGINT, countStar.GetMetadata()->GetSqlType());
    EXPECT_FALSE(countStar.GetMetadata()->IsUnsigned());
    EXPECT_EQ("AECountStarAggrFunction", countStar.GetLogString().GetAsUTF8());
    EXPECT_EQ(0u, countStar.GetChildCount());
    // The temporary copy lives until the end of the full expression, so the raw pointer taken from
    // it stays valid during the comparison.
    EXPECT_TRUE(countStar.IsEqual(&*CloneNode(AECountStarAggrFunction())));

    // COUNT(*) has no name, and so no AEAggrFunction.
    EXPECT_THROW(AEAggrFunction(SE_FUNCT_COUNT_STAR, SE_SET_QUANTIFIER_ALL, Typed("a", SQL_INTEGER), &s_declining),
                 SEInvalidArgumentException);
    // A null operand is reported as an invalid operation, unlike the unsupported function above,
    // which is an invalid argument.
    std::vector<std::string> raised = RaisedParameters<SEInvalidOperationException>(
        [] { AEAggrFunction(SE_FUNCT_MAX, SE_SET_QUANTIFIER_ALL, Shared(), &s_declining); });
    // Only the first two parameters, the function and the file, are compared; whatever follows
    // them is cut off. A shorter list would be padded with empty strings and fail the comparison.
    raised.resize(2);
    EXPECT_EQ((std::vector<std::string>{"InitializeMetadata", "AETree/Value/AEAggrFunction"}), raised);
}

// Answers every aggregate with a REAL, labels the column, and records the
// functions asked.
class AggregateAnswering : public DSIExtCoercionHandler
{
public:
    // Ignores the proposed operand type and returns a new REAL on each call, so a REAL result can
    // be traced to this handler.
    TypeResult CoerceAggrFunctionType(SEAggrFunctionID in_function, SqlTypeMetadata*) override
    {
        m_asked.push_back(in_function);
        return MakeType(SQL_REAL);
    }
    // Changes nothing but the label, so the other column fields a test sees are the engine's work.
    void CoerceAggrFunctionColumnMetadata(SEAggrFunctionID, const ColumnMetadata&, ColumnMetadata* io_result) override
    {
        io_result->m_label = tavro_wstring("handled");
    }

    // One entry per type request, in order. Tests use its length to show when the handler was not
    // asked.
    std::vector<SEAggrFunctionID> m_asked;
};

TEST(AggregateNodesTest, AHandlersAnswerWinsOverTheResultRuleButNotOverTheOperandCheck)
{
    AggregateAnswering handler;
    // AVG of a GUID passes the operand check and is refused by the result
    // rule alone, which the handler's answer replaces.
    AEAggrFunction average(SE_FUNCT_AVG, SE_SET_QUANTIFIER_ALL, NamedOperand({SQL_GUID}), &handler);
    EXPECT_EQ(SQL_REAL, average.GetMetadata()->GetSqlType());
    EXPECT_EQ("handled", average.GetColumnMetadata()->m_label.GetAsUTF8());
    // The handler touched only the label, so the operand's table name "t" was removed by the
    // engine even though the handler supplied the type.
    EXPECT_TRUE(average.GetColumnMetadata()->m_tableName.IsNull());
    EXPECT_EQ(std::vector<SEAggrFunctionID>{SE_FUNCT_AVG}, handler.m_asked);

    // AVG of a DATE fails the operand check, which runs before the handler is asked: its REAL
    // answer cannot rescue the operand, and the record below still holds just the first AVG.
    EXPECT_EQ("InvalidOperandTypeForSetFn", RaisedSqlError([&] {
                  AEAggrFunction(SE_FUNCT_AVG, SE_SET_QUANTIFIER_ALL, NamedOperand({SQL_TYPE_DATE}), &handler);
              }).at(0));
    EXPECT_EQ(std::vector<SEAggrFunctionID>{SE_FUNCT_AVG}, handler.m_asked);

    // A copy keeps the types and asks nothing again.
    AutoPtr<AEAggrFunction> copy = CloneNode(average);
    EXPECT_EQ(SQL_REAL, copy->GetMetadata()->GetSqlType());
    // The copy has an equal type in an object of its own, so neither node depends on the other's
    // lifetime.
    EXPECT_NE(average.GetMetadata(), copy->GetMetadata());
    EXPECT_EQ(1u, handler.m_asked.size());

    // Validating the tree checks the operand again.
    EXPECT_NO_THROW(average.Validate());
}

TEST(AggregateNodesTest, LogStringsAndEqualityFollowFunctionAndQuantifier)
{
    // INTEGER is accepted by both SUM and AVG, so the nodes differ only in function, quantifier
    // and operand name.
    auto make = [](SEAggrFunctionID in_function, SESetQuantifier in_quantifier, const std::string& in_operand) {
        return AutoPtr<AEAggrFunction>(
            new AEAggrFunction(in_function, in_quantifier, Typed(in_operand, SQL_INTEGER), &s_declining));
    };
    AutoPtr<AEAggrFunction> sumAll = make(SE_FUNCT_SUM, SE_SET_QUANTIFIER_ALL, "x");
    AutoPtr<AEAggrFunction> sumDistinct = make(SE_FUNCT_SUM, SE_SET_QUANTIFIER_DISTINCT, "x");
    EXPECT_EQ("AEAggrFunction: SUM ALL", sumAll->GetLogString().GetAsUTF8());
    EXPECT_EQ("AEAggrFunction: SUM DISTINCT", sumDistinct->GetLogString().GetAsUTF8());
    // The value 2 is neither quantifier. The assertion covers the whole expression, construction
    // included.
    EXPECT_THROW(make(SE_FUNCT_SUM, static_cast<SESetQuantifier>(2), "x")->GetLogString(), SELogicErrorException);

    // IsEqual looks at the node alone, its function and quantifier; IsEquivalent also takes in the
    // operands. Hence SUM(x) and SUM(y) are equal but not equivalent, while two separately built
    // SUM(x) nodes are equivalent.
    EXPECT_FALSE(sumAll->IsEquivalent(sumDistinct.Get()));
    EXPECT_FALSE(sumAll->IsEqual(make(SE_FUNCT_AVG, SE_SET_QUANTIFIER_ALL, "x").Get()));
    AutoPtr<AEAggrFunction> sumOfY = make(SE_FUNCT_SUM, SE_SET_QUANTIFIER_ALL, "y");
    EXPECT_TRUE(sumAll->IsEqual(sumOfY.Get()));
    EXPECT_FALSE(sumAll->IsEquivalent(sumOfY.Get()));
    EXPECT_TRUE(sumAll->IsEquivalent(make(SE_FUNCT_SUM, SE_SET_QUANTIFIER_ALL, "x").Get()));
    EXPECT_FALSE(sumAll->IsEqual(Typed("x", SQL_INTEGER).Get()));
}

TEST(AggregateNodesTest, ADriverAggregateBorrowsItsTypeAndFollowsAnUpdate)
{
    // The raw pointer is kept only to reach the function's type; the SharedPtr on the next line
    // owns the function and must stay alive as long as driverType is used.
    auto* function = new FerrowTest::MemoryAggregateFunction("FIRST_VALUE", SE_SET_QUANTIFIER_DISTINCT, SQL_WVARCHAR, 64);
    SharedPtr<DSIExtAggregateFunction> shared(function);
    SqlTypeMetadata* driverType = function->GetMetadata();
    Shared operand = Typed("x", SQL_WVARCHAR, -1, -1, 10);
    {
        // The inner scope destroys the node and its copy while the function lives on, so that the
        // type can be examined afterwards.
        AECustomAggregateFn aggregate(shared, operand);
        EXPECT_EQ("FIRST_VALUE", aggregate.GetAggrFnName().GetAsUTF8());
        EXPECT_EQ("AECustomAggregateFn: FIRST_VALUE DISTINCT", aggregate.GetLogString().GetAsUTF8());
        // The same address, not merely an equal type: the node borrows the driver's object,
        // whereas AEAggrFunction holds its own.
        EXPECT_EQ(driverType, aggregate.GetMetadata());
        // Its own column, sized from the driver's type, not the operand's.
        EXPECT_EQ(64u, aggregate.GetColumnMetadata()->m_charOrBinaryLength);
        EXPECT_EQ(64u, aggregate.GetColumnSize());
        EXPECT_EQ(0, static_cast<int>(aggregate.GetColumnMetadata()->m_collatingCoercibility));
        EXPECT_TRUE(aggregate.IsUnnamed());

        AutoPtr<AECustomAggregateFn> copy = CloneNode(aggregate);
        // A copy borrows the same object too, so two nodes now point to it and neither may delete
        // it.
        EXPECT_EQ(driverType, copy->GetMetadata());
        EXPECT_TRUE(copy->IsEquivalent(&aggregate));
        // The quantifier alone makes these unequal, since the operand is again named x. The next
        // check keeps DISTINCT and changes the operand to y, which IsEqual ignores.
        EXPECT_FALSE(aggregate.IsEqual(&*AutoPtr<AECustomAggregateFn>(
            new AECustomAggregateFn(FirstValueFunction(SE_SET_QUANTIFIER_ALL), Typed("x", SQL_WVARCHAR)))));
        EXPECT_TRUE(aggregate.IsEqual(&*AutoPtr<AECustomAggregateFn>(
            new AECustomAggregateFn(FirstValueFunction(SE_SET_QUANTIFIER_DISTINCT), Typed("y", SQL_WVARCHAR)))));
    }
    // The nodes are gone, the driver's type is intact.
    EXPECT_EQ(SQL_WVARCHAR, driverType->GetSqlType());
    // Had a node deleted the borrowed type, these reads would touch freed memory.
    EXPECT_EQ(64u, driverType->GetLengthOrIntervalPrecision());
    EXPECT_THROW(AECustomAggregateFn(SharedPtr<DSIExtAggregateFunction>(), operand), SEInvalidArgumentException);
}

} // namespace
