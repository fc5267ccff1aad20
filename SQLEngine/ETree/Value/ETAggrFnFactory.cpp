/*
 * Chooses and allocates the execution node for an aggregate call in two steps. The function
 * identifier and quantifier select a family, a template that maps an operand's C++ type to a node
 * class; the operand's SQL type code then selects a row in that family's compile-time table. The
 * row holds a maker, a pointer to a function that calls the node's constructor with the argument
 * list it expects. A null maker means that the aggregate does not support the operand type, and
 * the request is refused before any node is allocated.
 */
#include "SQLEngine/ETree/Value/ETAggrFnFactory.h"

#include "SQLEngine/AETree/Value/AEAggrFunction.h"
#include "SQLEngine/ETree/Value/AggregateFunctions/ETAvgAggrFn.h"
#include "SQLEngine/ETree/Value/AggregateFunctions/ETAvgDistinctAggrFn.h"
#include "SQLEngine/ETree/Value/AggregateFunctions/ETCountAggrFn.h"
#include "SQLEngine/ETree/Value/AggregateFunctions/ETCountDistinctAggrFn.h"
#include "SQLEngine/ETree/Value/AggregateFunctions/ETExtremeAggrFn.h"
#include "SQLEngine/ETree/Value/AggregateFunctions/ETExtremeCharAggrFn.h"
#include "SQLEngine/ETree/Value/AggregateFunctions/ETSumAggrFn.h"
#include "SQLEngine/ETree/Value/AggregateFunctions/ETSumDistinctAggrFn.h"
#include "SQLEngine/ETree/Value/AggregateFunctions/ETVarianceAggrFn.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

#include <sqlext.h>

#include <type_traits>

namespace Tavro {
namespace SQLEngine {

using Support::SharedPtr;
using Support::TDWExactNumericType;
namespace S = Support;

namespace {

// Everything a constructor may take; read before the choice, allocated after.
struct Arguments
{
    // The references point at the inputs and parameters of the running MakeNewAggrFn call, so a
    // maker has to use this struct at once and must not keep it.
    const ETAggrFnInputs& m_inputs;
    SharedPtr<ETValueExpr>& m_operand;
    const std::atomic<bool>& m_isCanceled;
    // The context and the cancel flag are passed on only by the makers of DISTINCT nodes.
    DSIExtExecutorContext* m_context;
    bool m_isPopulation;
};

using Node = SharedPtr<ETAggregateFn>;
using Maker = Node (*)(const Arguments&);

// A native operand accumulates in a double; exact numerics and intervals in
// their own type.
template <class T>
using Accumulator = std::conditional_t<std::is_arithmetic<T>::value, double, T>;

// SUM and AVG have separate node classes for these four types. An interval type with seconds that
// is missing from this test would be given the general class.
template <class T>
constexpr bool IS_SECOND_INTERVAL =
    std::is_same<T, S::TDWSecondInterval>::value || std::is_same<T, S::TDWDaySecondInterval>::value ||
    std::is_same<T, S::TDWHourSecondInterval>::value || std::is_same<T, S::TDWMinuteSecondInterval>::value;

// The constructor argument shapes.
template <class C>
Node Plain(const Arguments& in_args)
{
    return Node(new C(in_args.m_operand, in_args.m_inputs.m_operandMetadata));
}

template <class C>
Node WithPopulation(const Arguments& in_args)
{
    return Node(new C(in_args.m_operand, in_args.m_inputs.m_operandMetadata, in_args.m_isPopulation));
}

template <class C>
Node CharExtreme(const Arguments& in_args)
{
    // The other makers never read the column metadata, but this one dereferences it, so callers
    // must supply it for MIN and MAX over text and bytes.
    TAVRO_ASSERT(in_args.m_inputs.m_columnMetadata);
    return Node(new C(in_args.m_operand, in_args.m_inputs.m_operandMetadata, *in_args.m_inputs.m_columnMetadata));
}

template <class C>
Node Distinct(const Arguments& in_args)
{
    return Node(new C(in_args.m_operand, in_args.m_inputs.m_operandMetadata, in_args.m_inputs.m_operandColumnSize,
                      in_args.m_isCanceled, in_args.m_context));
}

template <class C>
Node DistinctWithScale(const Arguments& in_args)
{
    // The scale belongs to the aggregate's result; the metadata passed beside it describes only
    // the operand.
    return Node(new C(in_args.m_operand, in_args.m_inputs.m_operandMetadata, in_args.m_inputs.m_operandColumnSize,
                      in_args.m_inputs.m_resultScale, in_args.m_isCanceled, in_args.m_context));
}

template <class C>
Node DistinctWithScaleAndPopulation(const Arguments& in_args)
{
    return Node(new C(in_args.m_operand, in_args.m_inputs.m_operandMetadata, in_args.m_inputs.m_operandColumnSize,
                      in_args.m_inputs.m_resultScale, in_args.m_isCanceled, in_args.m_context,
                      in_args.m_isPopulation));
}

// Each family answers the maker for an operand's native type T.
template <template <class> class Extreme>
struct ExtremeFamily
{
    // Taking the address of the maker is what instantiates the node class for T, so a family needs
    // a working class for each type listed in the tables it is used with.
    template <class T>
    static constexpr Maker MAKER = &Plain<Extreme<T>>;
};

template <template <class, class> class C, template <class, class> class Second>
struct SumAvgFamily
{
    // conditional_t only names the class it does not choose, which is therefore never
    // instantiated. An int operand gets C<double, int>, an exact numeric accumulates in its own
    // type, and an interval with seconds gets Second<T, T>.
    template <class T>
    static constexpr Maker MAKER = &Plain<std::conditional_t<IS_SECOND_INTERVAL<T>, Second<T, T>, C<Accumulator<T>, T>>>;
};

template <template <class, class> class C, template <class, class> class Second>
struct SumDistinctFamily
{
    template <class T>
    static constexpr Maker MAKER = &Distinct<std::conditional_t<IS_SECOND_INTERVAL<T>, Second<T, T>, C<Accumulator<T>, T>>>;
};

// SUM of integers typed as an integer: an exact 64-bit sum; other operands
// as Other sums them.
template <template <class, class> class C, class Other, bool IS_DISTINCT>
struct IntegerSumFamily
{
    // Only the chosen instance may be named: the other may not exist.
    template <class T>
    static constexpr Maker Choose()
    {
        // The integral operands include the unsigned char used for SQL_BIT. Floating-point, exact
        // numeric and interval operands go to Other.
        if constexpr (!std::is_integral<T>::value)
        {
            return Other::template MAKER<T>;
        }
        else if constexpr (IS_DISTINCT)
        {
            return &Distinct<C<long long, T>>;
        }
        else
        {
            return &Plain<C<long long, T>>;
        }
    }
    template <class T>
    static constexpr Maker MAKER = Choose<T>();
};

// AVG(DISTINCT) takes the result scale, except over intervals with seconds.
struct AvgDistinctFamily
{
    // Only the chosen instance may be named: the other may not exist.
    template <class T>
    static constexpr Maker Choose()
    {
        if constexpr (IS_SECOND_INTERVAL<T>)
        {
            return &Distinct<ETAvgDistinctIntervalSecondAggrFn<T, T>>;
        }
        else
        {
            return &DistinctWithScale<ETAvgDistinctAggrFn<Accumulator<T>, T>>;
        }
    }
    template <class T>
    static constexpr Maker MAKER = Choose<T>();
};

template <template <class, class> class C, class Exact>
struct StatisticFamily
{
    // Exact is a finished class, not a template, and serves exact numerics; the remaining operand
    // types compute in double.
    template <class T>
    static constexpr Maker MAKER =
        &WithPopulation<std::conditional_t<std::is_same<T, TDWExactNumericType>::value, Exact, C<double, T>>>;
};

template <template <class, class> class C, class Exact>
struct StatisticDistinctFamily
{
    template <class T>
    static constexpr Maker MAKER = &DistinctWithScaleAndPopulation<
        std::conditional_t<std::is_same<T, TDWExactNumericType>::value, Exact, C<double, T>>>;
};

// One SQL type code and its makers for a signed and an unsigned operand.
struct Route
{
    // A lookup compares only this code; the sign is considered after a row has matched.
    int16_t m_sqlType;
    Maker m_signed;
    Maker m_unsigned;
};

// One set of tables for each family. A static member of a class template is instantiated only when
// used, so a family that is never looked up in INTERVAL needs no node classes for intervals.
template <class F>
struct Routes
{
    template <class T>
    static constexpr Route Same(int16_t in_sqlType)
    {
        // The same maker fills both slots, so the operand's unsigned flag has no effect on the
        // choice.
        return Route{in_sqlType, F::template MAKER<T>, F::template MAKER<T>};
    }
    template <class T, class U>
    static constexpr Route BySign(int16_t in_sqlType)
    {
        // SQL_SMALLINT, for example, yields a node over short or over unsigned short, depending on
        // the operand's metadata.
        return Route{in_sqlType, F::template MAKER<T>, F::template MAKER<U>};
    }

    // Codes may share an operand type: SQL_FLOAT and SQL_DOUBLE both read a double, while SQL_REAL
    // reads a float.
    static constexpr Route NUMERIC[] = {
        Same<unsigned char>(SQL_BIT),
        BySign<signed char, unsigned char>(SQL_TINYINT),
        BySign<short, unsigned short>(SQL_SMALLINT),
        BySign<int, unsigned int>(SQL_INTEGER),
        BySign<long long, unsigned long long>(SQL_BIGINT),
        Same<float>(SQL_REAL),
        Same<double>(SQL_FLOAT),
        Same<double>(SQL_DOUBLE),
        Same<TDWExactNumericType>(SQL_NUMERIC),
        Same<TDWExactNumericType>(SQL_DECIMAL),
    };
    // The single-field codes share one class, except SECOND, which has its own. Keeping intervals
    // out of NUMERIC is what lets the statistics functions refuse them.
    static constexpr Route INTERVAL[] = {
        Same<S::TDWSingleFieldInterval>(SQL_INTERVAL_YEAR),
        Same<S::TDWSingleFieldInterval>(SQL_INTERVAL_MONTH),
        Same<S::TDWSingleFieldInterval>(SQL_INTERVAL_DAY),
        Same<S::TDWSingleFieldInterval>(SQL_INTERVAL_HOUR),
        Same<S::TDWSingleFieldInterval>(SQL_INTERVAL_MINUTE),
        Same<S::TDWSecondInterval>(SQL_INTERVAL_SECOND),
        Same<S::TDWYearMonthInterval>(SQL_INTERVAL_YEAR_TO_MONTH),
        Same<S::TDWDayHourInterval>(SQL_INTERVAL_DAY_TO_HOUR),
        Same<S::TDWDayMinuteInterval>(SQL_INTERVAL_DAY_TO_MINUTE),
        Same<S::TDWDaySecondInterval>(SQL_INTERVAL_DAY_TO_SECOND),
        Same<S::TDWHourMinuteInterval>(SQL_INTERVAL_HOUR_TO_MINUTE),
        Same<S::TDWHourSecondInterval>(SQL_INTERVAL_HOUR_TO_SECOND),
        Same<S::TDWMinuteSecondInterval>(SQL_INTERVAL_MINUTE_TO_SECOND),
    };
    // The older date, time and timestamp codes route as the concise ones.
    static constexpr Route DATETIME[] = {
        Same<S::TDWDate>(SQL_TYPE_DATE),           Same<S::TDWDate>(SQL_DATE),
        Same<S::TDWTime>(SQL_TYPE_TIME),           Same<S::TDWTime>(SQL_TIME),
        Same<S::TDWTimestamp>(SQL_TYPE_TIMESTAMP), Same<S::TDWTimestamp>(SQL_TIMESTAMP),
    };
};

// MIN and MAX over text compare through the column's collator, over bytes
// with memcmp: one class each, whatever the code.
template <class CharFunctor, class BinaryFunctor>
struct VariableRoutes
{
    // Both makers go through CharExtreme and so depend on the column metadata being present.
    static constexpr Maker TEXT = &CharExtreme<ETExtremeCharAggrFn<CharFunctor>>;
    static constexpr Maker BYTES = &CharExtreme<ETExtremeCharAggrFn<BinaryFunctor>>;
    static constexpr Route ROWS[] = {
        {SQL_CHAR, TEXT, TEXT},   {SQL_VARCHAR, TEXT, TEXT},   {SQL_LONGVARCHAR, TEXT, TEXT},
        {SQL_WCHAR, TEXT, TEXT},  {SQL_WVARCHAR, TEXT, TEXT},  {SQL_WLONGVARCHAR, TEXT, TEXT},
        {SQL_BINARY, BYTES, BYTES}, {SQL_VARBINARY, BYTES, BYTES},
    };
};

template <size_t N>
Maker Find(const Route (&in_routes)[N], const S::SqlTypeMetadata& in_type)
{
    for (const Route& route : in_routes)
    {
        if (route.m_sqlType == in_type.GetSqlType())
        {
            return in_type.IsUnsigned() ? route.m_unsigned : route.m_signed;
        }
    }
    // No matching row is an ordinary answer here: FindIn goes on to the next table, and the
    // factory turns a final null into an error.
    return nullptr;
}

// The first table that holds the operand's code.
template <class... Tables>
Maker FindIn(const S::SqlTypeMetadata& in_type, const Tables&... in_tables)
{
    // The comma fold visits the tables from left to right and skips the search once a maker is
    // found. SQL_INTERVAL_DAY, for example, misses NUMERIC, matches in INTERVAL, and later tables
    // are not read.
    Maker found = nullptr;
    ((found = found ? found : Find(in_tables, in_type)), ...);
    return found;
}

template <class F>
Maker NumericOrInterval(const S::SqlTypeMetadata& in_type)
{
    return FindIn(in_type, Routes<F>::NUMERIC, Routes<F>::INTERVAL);
}

template <class F>
Maker NumericOnly(const S::SqlTypeMetadata& in_type)
{
    // An interval operand finds no row here, which is how STDDEV and VARIANCE come to reject it.
    return FindIn(in_type, Routes<F>::NUMERIC);
}

template <template <class> class Extreme, class CharFunctor, class BinaryFunctor>
Maker AnyComparable(const S::SqlTypeMetadata& in_type)
{
    using F = ExtremeFamily<Extreme>;
    // The character and binary rows do not use Extreme; their comparison comes from the two
    // functors.
    return FindIn(in_type, Routes<F>::NUMERIC, Routes<F>::INTERVAL, Routes<F>::DATETIME,
                  VariableRoutes<CharFunctor, BinaryFunctor>::ROWS);
}

using SumAll = SumAvgFamily<ETSumAggrFn, ETSumIntervalSecondAggrFn>;
using AvgAll = SumAvgFamily<ETAvgAggrFn, ETAvgIntervalSecondAggrFn>;
using SumDistinct = SumDistinctFamily<ETSumDistinctAggrFn, ETSumDistinctIntervalSecondAggrFn>;
using IntegerSumAll = IntegerSumFamily<ETSumAggrFn, SumAll, false>;
using IntegerSumDistinct = IntegerSumFamily<ETSumDistinctAggrFn, SumDistinct, true>;
using VarAll = StatisticFamily<ETVarAggrFn, ETVarExactNumAggrFn>;
using StdDevAll = StatisticFamily<ETStdDevAggrFn, ETStdDevExactNumAggrFn>;
using VarDistinct = StatisticDistinctFamily<ETVarDistinctAggrFn, ETVarDistinctExactNumAggrFn>;
using StdDevDistinct = StatisticDistinctFamily<ETStdDevDistinctAggrFn, ETStdDevDistinctExactNumAggrFn>;

} // namespace

// Each refusal raises from its own line, so that its message names it.
#define ET_BUILD_OR_REFUSE(maker)      \
    if (Maker chosen = (maker))        \
    {                                  \
        return chosen(args);           \
    }                                  \
    SETHROW_INVALID_ARG()

// Reduces the plan node to plain values and leaves the choice to the other overload, which can
// therefore run without a plan node.
SharedPtr<ETAggregateFn> ETAggrFnFactory::MakeNewAggrFn(AEAggrFunction* in_node, SharedPtr<ETValueExpr> in_operand,
                                                        const std::atomic<bool>& in_isCanceled,
                                                        DSIExtExecutorContext* in_context)
{
    TAVRO_ASSERT(in_node);
    AEValueExpr* operand = in_node->GetOperand();
    // The values are positional and must follow the field order of ETAggrFnInputs. Type and column
    // size come from the operand, while the scale and the integer flag come from the aggregate's
    // own result type.
    const ETAggrFnInputs inputs{in_node->GetFunctionID(),
                                in_node->GetSetQuantifier(),
                                operand->GetMetadata(),
                                operand->GetColumnSize(),
                                in_node->GetMetadata()->GetScale(),
                                in_node->GetColumnMetadata(),
                                in_node->GetMetadata()->IsIntegerType()};
    return MakeNewAggrFn(inputs, std::move(in_operand), in_isCanceled, in_context);
}

SharedPtr<ETAggregateFn> ETAggrFnFactory::MakeNewAggrFn(const ETAggrFnInputs& in_inputs,
                                                        SharedPtr<ETValueExpr> in_operand,
                                                        const std::atomic<bool>& in_isCanceled,
                                                        DSIExtExecutorContext* in_context)
{
    TAVRO_ASSERT(in_context);
    TAVRO_ASSERT(in_inputs.m_operandMetadata);
    // Any quantifier other than DISTINCT is handled as ALL.
    const bool isDistinct = SE_SET_QUANTIFIER_DISTINCT == in_inputs.m_quantifier;
    const S::SqlTypeMetadata& type = *in_inputs.m_operandMetadata;
    // STDDEV and STDDEV_POP share their node classes, as do VARIANCE and VARIANCE_POP; this flag
    // is all that tells the constructors which one is wanted.
    const bool isPopulation =
        SE_FUNCT_STDDEV_POP == in_inputs.m_function || SE_FUNCT_VARIANCE_POP == in_inputs.m_function;
    // ET_BUILD_OR_REFUSE refers to this variable by name, so renaming it means changing the macro
    // too.
    const Arguments args{in_inputs, in_operand, in_isCanceled, in_context, isPopulation};
    // Each case ends in a return or a throw, so none falls through. The macro expands to two
    // statements, which is why its uses under an if need their braces.
    switch (in_inputs.m_function)
    {
    case SE_FUNCT_COUNT:
    case SE_FUNCT_COUNT_STAR:
        // Counting does not look up the operand's type, so no type is refused here.
        return isDistinct ? Distinct<ETCountDistinctAggrFn>(args) : Plain<ETCountAggrFn>(args);
    case SE_FUNCT_MAX:
        // The extra parentheses keep the commas of the template argument list from splitting the
        // macro argument. The quantifier is not consulted for MAX or MIN, since duplicates cannot
        // change an extreme.
        ET_BUILD_OR_REFUSE((AnyComparable<ETMaxAggrFn, ETMaxCharFunctor, ETMaxBinaryFunctor>(type)));
    case SE_FUNCT_MIN:
        ET_BUILD_OR_REFUSE((AnyComparable<ETMinAggrFn, ETMinCharFunctor, ETMinBinaryFunctor>(type)));
    case SE_FUNCT_AVG:
        if (isDistinct)
        {
            ET_BUILD_OR_REFUSE(NumericOrInterval<AvgDistinctFamily>(type));
        }
        ET_BUILD_OR_REFUSE(NumericOrInterval<AvgAll>(type));
    case SE_FUNCT_SUM:
        // The result type decides the accumulator: over an SQL_INTEGER operand, an integer result
        // selects ETSumAggrFn<long long, int>, any other result ETSumAggrFn<double, int>. Testing
        // both conditions first leaves the plain DISTINCT branch to non-integer results.
        if (isDistinct && in_inputs.m_isIntegerResult)
        {
            ET_BUILD_OR_REFUSE(NumericOrInterval<IntegerSumDistinct>(type));
        }
        if (isDistinct)
        {
            ET_BUILD_OR_REFUSE(NumericOrInterval<SumDistinct>(type));
        }
        if (in_inputs.m_isIntegerResult)
        {
            ET_BUILD_OR_REFUSE(NumericOrInterval<IntegerSumAll>(type));
        }
        ET_BUILD_OR_REFUSE(NumericOrInterval<SumAll>(type));
    case SE_FUNCT_STDDEV:
        if (isDistinct)
        {
            ET_BUILD_OR_REFUSE(NumericOnly<StdDevDistinct>(type));
        }
        ET_BUILD_OR_REFUSE(NumericOnly<StdDevAll>(type));
    case SE_FUNCT_STDDEV_POP:
        if (isDistinct)
        {
            // Same lookup as for STDDEV; the difference travels in args.
            ET_BUILD_OR_REFUSE(NumericOnly<StdDevDistinct>(type));
        }
        ET_BUILD_OR_REFUSE(NumericOnly<StdDevAll>(type));
    case SE_FUNCT_VARIANCE:
        if (isDistinct)
        {
            ET_BUILD_OR_REFUSE(NumericOnly<VarDistinct>(type));
        }
        ET_BUILD_OR_REFUSE(NumericOnly<VarAll>(type));
    case SE_FUNCT_VARIANCE_POP:
        if (isDistinct)
        {
            ET_BUILD_OR_REFUSE(NumericOnly<VarDistinct>(type));
        }
        ET_BUILD_OR_REFUSE(NumericOnly<VarAll>(type));
    }
    // An identifier outside the enumeration.
    SETHROW_INVALID_ARG();
}

#undef ET_BUILD_OR_REFUSE

} // namespace SQLEngine
} // namespace Tavro
