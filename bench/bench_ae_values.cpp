// Typing value nodes. 100,000 literals made from decimal and integer texts,
// beside reading the same texts as numbers and making one SQL type each
// (the work a literal cannot avoid): within 1.5x. An addition over two typed
// operands, beside cloning both operands' type and column metadata: within 3x.
#include "bench_ae_column.h"
#include "bench_reference.h"

#include "typed_data_singletons.h"

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/Value/AEAdd.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/DSIExtCoercionHandler.h"
#include "Support/NumberConverter.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

#include <benchmark/benchmark.h>

#include <sqlext.h>

#include <string>
#include <vector>

namespace {

using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;
using Tavro::Support::SingletonWrapperT;
using Tavro::Support::SqlTypeMetadata;
using Tavro::Support::SqlTypeMetadataFactory;
using Tavro::Support::tavro_wstring;

constexpr size_t LITERAL_COUNT = 100000;

// Sets up the typed-data singletons on the first call and keeps them until the program exits. Each
// benchmark here calls it first, before it fetches the factory or makes any typed node; the
// returned reference is not needed.
const FerrowTest::TypedDataSingletons& Singletons()
{
    static const FerrowTest::TypedDataSingletons singletons;
    return singletons;
}

// Even positions decimal texts, odd positions integer texts.
const std::vector<tavro_wstring>& Texts()
{
    // Made once and shared, so both literal benchmarks read the very same strings and neither
    // times their creation.
    static const std::vector<tavro_wstring> texts = [] {
        std::vector<tavro_wstring> made;
        made.reserve(LITERAL_COUNT);
        for (size_t i = 0; i < LITERAL_COUNT; ++i)
        {
            // For example, i = 98 gives "98.1" (98 % 97 is 1) and i = 99 gives "783981". The
            // largest integer text is 99,999 x 7,919 = 791,892,081, which still fits the
            // SQL_INTEGER that the reference assigns to it.
            made.push_back(tavro_wstring((0 == i % 2) ? std::to_string(i) + "." + std::to_string(i % 97)
                                                      : std::to_string(i * 7919)));
        }
        return made;
    }();
    return texts;
}

void BM_LiteralsFromNumberTexts(benchmark::State& state)
{
    Singletons();
    const std::vector<tavro_wstring>& texts = Texts();
    for (auto _ : state)
    {
        for (size_t i = 0; i < texts.size(); ++i)
        {
            // The parity test has to agree with the layout made by Texts: even positions are
            // decimals, odd ones integers. The literal is built and destroyed within the turn, and
            // reading its metadata makes the type part of what is measured.
            AELiteral literal((0 == i % 2) ? PS_LT_DECIMAL : PS_LT_UNSIGNED_INT, texts[i], false, true);
            benchmark::DoNotOptimize(literal.GetMetadata());
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * texts.size()));
}

void BM_NumberTextsReadAndTyped(benchmark::State& state)
{
    Singletons();
    const std::vector<tavro_wstring>& texts = Texts();
    // Fetched once, after Singletons() has run, so that the lookup of the instance is not timed.
    SqlTypeMetadataFactory* factory = SingletonWrapperT<SqlTypeMetadataFactory>::GetInstance();
    for (auto _ : state)
    {
        for (size_t i = 0; i < texts.size(); ++i)
        {
            // Holds for the odd positions; the decimal branch replaces it.
            int16_t sqlType = SQL_INTEGER;
            if (0 == i % 2)
            {
                Tavro::Support::TDWExactNumericType value;
                value.Set(texts[i], true);
                // Using the precision keeps the parsed value alive, so the reading cannot be
                // dropped as unused.
                benchmark::DoNotOptimize(value.GetPrecision());
                sqlType = SQL_DECIMAL;
            }
            else
            {
                benchmark::DoNotOptimize(Tavro::Support::NumberConverter::ConvertWStringToUInt64(texts[i], true));
            }
            // Made for both kinds of text and freed at the end of the turn, like the type inside a
            // literal.
            AutoPtr<SqlTypeMetadata> type = factory->CreateNewSqlTypeMetadata(sqlType, true);
            benchmark::DoNotOptimize(type.Get());
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * texts.size()));
}

using FerrowBench::BenchColumn;

// The operands and the handler are made once, outside the loop. What is timed is one AEAdd: taking
// shares of the two operands, giving the result metadata and destroying the node.
void BM_AddOverTypedOperands(benchmark::State& state)
{
    Singletons();
    DSIExtCoercionHandler handler;
    SharedPtr<AEValueExpr> left(new BenchColumn(SQL_DECIMAL));
    SharedPtr<AEValueExpr> right(new BenchColumn(SQL_INTEGER));
    for (auto _ : state)
    {
        // A new node each turn, so no result kept by an earlier node can be reused. The handler is
        // passed by address and has to outlive the sum.
        AEAdd sum(&handler, left, right);
        benchmark::DoNotOptimize(sum.GetMetadata());
    }
}

// Four clones a turn, the SQL type and the column metadata of each operand, all freed before the
// next turn. The operand types are the same as in BM_AddOverTypedOperands and must stay so for the
// ratio to mean anything.
void BM_OperandMetadataCloned(benchmark::State& state)
{
    Singletons();
    SharedPtr<AEValueExpr> left(new BenchColumn(SQL_DECIMAL));
    SharedPtr<AEValueExpr> right(new BenchColumn(SQL_INTEGER));
    for (auto _ : state)
    {
        AutoPtr<SqlTypeMetadata> leftType = left->GetMetadata()->Clone();
        AutoPtr<SqlTypeMetadata> rightType = right->GetMetadata()->Clone();
        AutoPtr<Tavro::DSI::DSIColumnMetadata> leftColumn = left->GetColumnMetadata()->Clone();
        AutoPtr<Tavro::DSI::DSIColumnMetadata> rightColumn = right->GetColumnMetadata()->Clone();
        benchmark::DoNotOptimize(leftType.Get());
        benchmark::DoNotOptimize(rightType.Get());
        benchmark::DoNotOptimize(leftColumn.Get());
        benchmark::DoNotOptimize(rightColumn.Get());
    }
}

const bool s_registered = [] {
    auto literals = FerrowBench::RegisterWithReference("BM_LiteralsFromNumberTexts", BM_LiteralsFromNumberTexts,
                                                       "read and typed", BM_NumberTextsReadAndTyped);
    // One pass covers 100,000 texts, so milliseconds are easier to read; the addition pair keeps
    // the default unit.
    literals.first->Unit(benchmark::kMillisecond);
    literals.second->Unit(benchmark::kMillisecond);
    FerrowBench::RegisterWithReference("BM_AddOverTypedOperands", BM_AddOverTypedOperands,
                                       "operand metadata cloned", BM_OperandMetadataCloned);
    return true;
}();

} // namespace
