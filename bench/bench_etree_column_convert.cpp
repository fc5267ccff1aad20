// Column references and conversions row by row, each beside the plain work
// it stands for: an INTEGER column read through ETColumnRef beside reading the
// relation directly (target within 1.5 times), INTEGER to BIGINT through
// ETConvert beside a static_cast loop (within 8 times), and a 1 MB UTF-16
// value streamed to UTF-8 in 4 KB pieces beside transcoding it in one call
// (within 1.5 times).
#include "bench_etree_engine.h"
#include "bench_reference.h"

#include "ArrayColumnValue.h"
#include "FakeRelation.h"
#include "QuietWarningListener.h"
#include "SQLEngine/ETree/ETConvertFactory.h"
#include "SQLEngine/ETree/Value/ETColumnRef.h"
#include "Support/ICU/IWStreamConverterFactory.h"
#include "Support/Platform.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <benchmark/benchmark.h>
#include <sqlext.h>

#include <cstring>
#include <vector>

namespace {

using namespace ETreeTesting;
using namespace Tavro::SQLEngine;
using FerrowBench::WithEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;

// Three pairs of benchmarks each run one expression node and the bare operation under it on the
// same data. The column pair parks a one-row relation on its row and reads it repeatedly, so the
// difference between the two is the cost of the reference node. The integer pair walks a small
// array through an index variable that the conversion's child reads from. The wide pair pulls one
// long value through a request whose offset moves forward piece by piece, while its reference
// makes a single converter call. Benchmarks that build a conversion node run inside
// WithConverters, which keeps a converter factory installed for exactly as long as the work lasts.
constexpr size_t ROWS = 10 * 1000 * 1000;
constexpr int64_t PIECE_BYTES = 4096;
// Counted in UTF-16 code units of two bytes each: 524,288 units make 1,048,576 bytes.
constexpr size_t WIDE_CHARACTERS = 512 * 1024;

// The INTEGER value of the relation's one row, read as a consumer reads it.
template <class Read>
int64_t SumOfReads(ETDataRequest& io_request, Read in_read)
{
    Tavro::Support::SqlData* data = io_request.GetSqlData();
    int64_t sum = 0;
    for (size_t row = 0; row < ROWS; ++row)
    {
        // Null flag and length are reset before each read because the same request serves all
        // rows, and both variants pay the same price for it.
        data->SetNull(false);
        data->SetLength(0);
        in_read();
        // The buffer is fetched again after each read, so a pointer from an earlier row is never
        // used. The request must be of an INTEGER type, since four bytes are read here.
        sum += *static_cast<const int32_t*>(data->GetBuffer());
    }
    return sum;
}

void BM_ColumnRefRead(benchmark::State& state)
{
    WithEngine([&] {
        FakeRelation relation({SQL_INTEGER}, {{TestCell::Int32(7)}});
        // Moves onto the single row before anything is read. The relation is not moved again, so
        // all reads see the value 7 and one iteration sums to 70,000,000.
        relation.Move(ETMoveRequest(Tavro::DSI::DSI_DIR_NEXT, 0));
        ETColumnRef column(&relation, 0, false);
        ETDataRequest request(SQL_INTEGER, false);
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(SumOfReads(request, [&] { column.RetrieveData(request); }));
        }
    });
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ROWS));
}

void BM_RelationRead(benchmark::State& state)
{
    WithEngine([&] {
        FakeRelation relation({SQL_INTEGER}, {{TestCell::Int32(7)}});
        relation.Move(ETMoveRequest(Tavro::DSI::DSI_DIR_NEXT, 0));
        ETDataRequest request(SQL_INTEGER, false);
        for (auto _ : state)
        {
            // Differs from BM_ColumnRefRead only in this call; keep the set-up and SumOfReads
            // common to both so that the ratio isolates the node.
            benchmark::DoNotOptimize(SumOfReads(request, [&] { relation.RetrieveData(0, request); }));
        }
    });
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ROWS));
}

// The process's converters for the work, as start-up installs them.
template <class Work>
void WithConverters(Work in_work)
{
    WithEngine([&] {
        // The factory has to be in place before the work builds its conversion nodes.
        Tavro::Support::SingletonWrapperT<Tavro::Support::SqlConverterFactory>::SetInstance(
            new Tavro::Support::SqlConverterFactory());
        in_work();
        // Runs after the work has returned, when the nodes and requests local to it have already
        // been destroyed.
        Tavro::Support::SingletonWrapperT<Tavro::Support::SqlConverterFactory>::DeleteInstance();
    });
}

const std::vector<int32_t>& TheIntegers()
{
    static const std::vector<int32_t> values = [] {
        std::vector<int32_t> column(1024);
        for (size_t row = 0; row < column.size(); ++row)
        {
            // The largest value is 1023 * 7919 = 8,101,137, which fits an int32_t. A sum over all
            // rows does not, which is why the totals are 64-bit.
            column[row] = static_cast<int32_t>(row * 7919);
        }
        return column;
    }();
    return values;
}

void BM_IntegerToBigintConvert(benchmark::State& state)
{
    WithConverters([&] {
        const std::vector<int32_t>& values = TheIntegers();
        // The cursor of the ArrayColumnValue below; it must outlive the conversion node that owns
        // that child.
        size_t index = 0;
        AutoPtr<Tavro::Support::SqlTypeMetadata> type =
            Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
                ->CreateNewSqlTypeMetadata(SQL_INTEGER);
        FerrowTest::QuietWarningListener listener;
        SharedPtr<ETValueExpr> convert = ETConvertFactory::MakeNewConvertNode(
            type.Get(), SharedPtr<ETValueExpr>(new ArrayColumnValue<int32_t>(values, index)), &listener);
        // The factory call names only the source type. The target type, BIGINT, appears only in
        // this request, so changing it changes which conversion is measured.
        ETDataRequest request(SQL_BIGINT, false);
        Tavro::Support::SqlData* data = request.GetSqlData();
        for (auto _ : state)
        {
            int64_t sum = 0;
            for (size_t row = 0; row < ROWS; ++row)
            {
                // Wraps within the 1024 values. BM_StaticCast computes the same remainder, so its
                // cost is on both sides.
                index = row % values.size();
                data->SetNull(false);
                convert->RetrieveData(request);
                sum += *static_cast<const int64_t*>(data->GetBuffer());
            }
            benchmark::DoNotOptimize(sum);
        }
    });
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ROWS));
}

void BM_StaticCast(benchmark::State& state)
{
    const std::vector<int32_t>& values = TheIntegers();
    for (auto _ : state)
    {
        int64_t sum = 0;
        for (size_t row = 0; row < ROWS; ++row)
        {
            // Keeps a separate load for each row; otherwise the loop could be vectorised and would
            // no longer stand for row-by-row work.
            volatile int32_t value = values[row % values.size()];
            sum += static_cast<int64_t>(value);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ROWS));
}

// "a", "é" and "€" in turn: one, two and three bytes in UTF-8.
TestCell WideValue()
{
    static const char16_t UNITS[] = {u'a', u'\u00e9', u'\u20ac'};
    std::u16string text(WIDE_CHARACTERS, u'a');
    for (size_t i = 0; i < text.size(); ++i)
    {
        // A group of three units takes six bytes in UTF-8. The 524,288 units are 174,762 whole
        // groups plus "a" and "é", so the converted text is 1,048,575 bytes long, and its
        // characters do not line up evenly with the piece size.
        text[i] = UNITS[i % 3];
    }
    TestCell cell{TestCell::VALUE, std::vector<unsigned char>(2 * text.size())};
    // Copies the units in the machine's byte order, which has to agree with the ENC_UTF_16LE
    // source encoding named in the one-call benchmark.
    std::memcpy(cell.m_bytes.data(), text.data(), cell.m_bytes.size());
    return cell;
}

void BM_WideValueStreamedInPieces(benchmark::State& state)
{
    WithConverters([&] {
        // Declared before the conversion node, whose column reference points at it.
        FakeRelation relation({SQL_WLONGVARCHAR}, {{WideValue()}});
        relation.Move(ETMoveRequest(Tavro::DSI::DSI_DIR_NEXT, 0));
        FerrowTest::QuietWarningListener listener;
        SharedPtr<ETValueExpr> convert = ETConvertFactory::MakeNewConvertNode(
            relation.GetColumnType(0), SharedPtr<ETValueExpr>(new ETColumnRef(&relation, 0, false)), &listener);
        ETDataRequest request(SQL_LONGVARCHAR, false);
        Tavro::Support::SqlData* data = request.GetSqlData();
        for (auto _ : state)
        {
            // Counts output bytes, not source bytes, and starts at zero in each iteration so that
            // the whole value is streamed again.
            int64_t offset = 0;
            bool hasMore = true;
            while (hasMore)
            {
                data->SetNull(false);
                // The length is added to the offset below, so a leftover from the previous piece
                // must not survive into this one.
                data->SetLength(0);
                request.SetOffset(offset);
                request.SetMaxSize(PIECE_BYTES);
                hasMore = convert->RetrieveData(request);
                // The next piece starts where this one ended: after a piece of 4096 bytes the next
                // request asks for offset 4096. Advancing by the actual length rather than by
                // PIECE_BYTES keeps this right when a piece comes back shorter.
                offset += data->GetLength();
            }
            benchmark::DoNotOptimize(offset);
        }
    });
    // Counts source bytes, as the one-call benchmark does, so the two throughputs compare
    // directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * WIDE_CHARACTERS * 2));
}

void BM_WideValueTranscodedInOneCall(benchmark::State& state)
{
    WithEngine([&] {
        const TestCell value = WideValue();
        // One UTF-16 unit needs at most three UTF-8 bytes, and a surrogate pair needs four for its
        // two units, so this size holds any result.
        std::vector<uint8_t> target(3 * WIDE_CHARACTERS);
        // Taken straight from the platform, so plain WithEngine is enough here. It is created
        // outside the timed loop to keep its construction out of the result.
        Tavro::Support::AutoPtr<Tavro::Support::IWStreamConverter> converter =
            Tavro::Support::Platform::s_platform->GetWStreamConverterFactory()->MakeNewWStreamConverter(
                Tavro::Support::ENC_UTF_16LE, Tavro::Support::ENC_UTF_8, false);
        for (auto _ : state)
        {
            // The converter is reused, so its state is reset before source and target are set
            // again for the next full pass.
            converter->ReInitialize();
            converter->SetSource(value.m_bytes.data(), static_cast<int64_t>(value.m_bytes.size()));
            converter->SetTarget(target.data(), static_cast<int64_t>(target.size()));
            benchmark::DoNotOptimize(converter->Convert(true));
        }
    });
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * WIDE_CHARACTERS * 2));
}

// These constants exist for their initialisers, which register the pairs during static
// initialisation.
const auto g_columnRef = FerrowBench::RegisterWithReference("BM_ColumnRefRead", BM_ColumnRefRead,
                                                            "reading the relation directly", BM_RelationRead);
const auto g_convert = FerrowBench::RegisterWithReference("BM_IntegerToBigintConvert", BM_IntegerToBigintConvert,
                                                          "static_cast loop", BM_StaticCast);
const auto g_stream = FerrowBench::RegisterWithReference("BM_WideValueStreamedInPieces", BM_WideValueStreamedInPieces,
                                                         "one-call transcoding", BM_WideValueTranscodedInOneCall);

} // namespace
