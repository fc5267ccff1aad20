// Arrow results. Decoding and converting a 1M-row record batch through the
// Arrow row-set buffer, beside the least the same work costs: fixed-width
// columns (target: within 2x of memcpy of the same value buffers) and ten
// utf8 columns (target: within 2x of a plain columnar copy of the same
// strings into std::vector<std::string>, the form a TStringColumn holds).
// And the LZ4 decompression of an inline batch (target: within 1.1x of a
// bare LZ4F_decompress loop over the same frame into a buffer of its size).
#include "driver/HiveClient/DruneArrowRowSetBuffer.h"

#include "DriverSupport/DSLZ4Utilities.h"

#include "ArrowRowSetWriter.h"
#include "SparkTypes.h"

#include <benchmark/benchmark.h>

#include "bench_reference.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace FerrowTestServer;
using Tavro::Drune::DruneRowSetBuffer;

namespace
{
constexpr std::size_t Rows = 1000000;

struct Batch
{
    std::vector<hive::TColumnDesc> descriptions;
    std::string message;
    ResultTable table;
};

// A 1M-row batch of the declared types, values from the row number.
Batch MakeBatch(const std::vector<std::string>& in_types)
{
    Batch batch;
    std::vector<SparkType> types;
    for (std::size_t c = 0; c < in_types.size(); ++c)
    {
        batch.table.columns.push_back({"c" + std::to_string(c), in_types[c]});
        types.push_back(ParseDeclaredType(in_types[c]));
        hive::TColumnDesc description;
        description.columnName = batch.table.columns.back().name;
        description.typeDesc = TypeDescOf(types.back());
        batch.descriptions.push_back(description);
    }
    batch.table.rows.resize(Rows);
    for (std::size_t r = 0; r < Rows; ++r)
    {
        for (std::size_t c = 0; c < in_types.size(); ++c)
        {
            const std::int64_t value = static_cast<std::int64_t>(r * 7919 + c);
            batch.table.rows[r].push_back("STRING" == in_types[c] ? Cell::Text("v" + std::to_string(value % 100000))
                                          : "DOUBLE" == in_types[c] ? Cell::Real(static_cast<double>(value) / 8)
                                                                    : Cell::Integer(value));
        }
    }
    batch.message = ArrowRecordBatchMessage(batch.table, types, 0, Rows, ArrowWriteOptions());
    batch.table.rows.clear();
    return batch;
}

// A buffer holding the batch as its inline page.
std::unique_ptr<DruneRowSetBuffer> InlineBuffer(const Batch& in_batch)
{
    std::unique_ptr<DruneRowSetBuffer> buffer(DruneRowSetBuffer::CreateRowSetBuffer(nullptr, nullptr, true));
    hive::TRowSet set;
    set.__isset.arrowBatches = true;
    hive::TSparkArrowBatch batch;
    batch.batch = in_batch.message;
    batch.rowCount = static_cast<std::int64_t>(Rows);
    set.arrowBatches.push_back(batch);
    buffer->m_fetchResultsResp.__set_results(set);
    buffer->m_rowCount = static_cast<std::int64_t>(Rows);
    buffer->SetHS2ResultSetColsMetadata(&in_batch.descriptions);
    return buffer;
}

void DecodeAndConvert(benchmark::State& state, const Batch& in_batch)
{
    std::unique_ptr<DruneRowSetBuffer> buffer = InlineBuffer(in_batch);
    for (auto _ : state)
    {
        buffer->NewRowSetFetched();
        benchmark::DoNotOptimize(buffer->MoveToNextNonEmptySubPage());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * Rows));
}

const Batch& FixedBatch()
{
    static const Batch batch = MakeBatch({"INT", "BIGINT", "DOUBLE"});
    return batch;
}

const Batch& TextBatch()
{
    static const Batch batch = MakeBatch(std::vector<std::string>(10, "STRING"));
    return batch;
}

void BM_ArrowFixedWidth(benchmark::State& state)
{
    DecodeAndConvert(state, FixedBatch());
}

// memcpy of the same value buffers (4 + 8 + 8 bytes a row) into lists that
// already have their size.
void BM_ArrowFixedWidthReference(benchmark::State& state)
{
    const std::string& body = FixedBatch().message;
    std::vector<std::int32_t> ints(Rows);
    std::vector<std::int64_t> longs(Rows);
    std::vector<double> doubles(Rows);
    for (auto _ : state)
    {
        std::memcpy(ints.data(), body.data(), Rows * 4);
        std::memcpy(longs.data(), body.data() + Rows * 4, Rows * 8);
        std::memcpy(doubles.data(), body.data() + Rows * 12, Rows * 8);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * Rows));
}

void BM_ArrowUtf8(benchmark::State& state)
{
    DecodeAndConvert(state, TextBatch());
}

// The same strings copied column by column into lists of their size.
void BM_ArrowUtf8Reference(benchmark::State& state)
{
    std::vector<std::vector<std::string>> source(10, std::vector<std::string>(Rows));
    for (std::size_t c = 0; c < 10; ++c)
    {
        for (std::size_t r = 0; r < Rows; ++r)
        {
            source[c][r] = "v" + std::to_string(static_cast<std::int64_t>(r * 7919 + c) % 100000);
        }
    }
    std::vector<std::vector<std::string>> target(10, std::vector<std::string>(Rows));
    for (auto _ : state)
    {
        for (std::size_t c = 0; c < 10; ++c)
        {
            for (std::size_t r = 0; r < Rows; ++r)
            {
                target[c][r].assign(source[c][r].data(), source[c][r].size());
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * Rows));
}

const std::string& Lz4Batch()
{
    static const std::string frame = Lz4Frame(TextBatch().message);
    return frame;
}

void BM_ArrowLz4Inline(benchmark::State& state)
{
    const std::string& frame = Lz4Batch();
    for (auto _ : state)
    {
        std::string bytes = frame;
        Tavro::DriverSupport::DSLZ4FDcompress(nullptr, bytes, "Arrow Based Set: ");
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * TextBatch().message.size()));
}

// The bare frame API into a buffer of the known size, after the same copy
// of the compressed bytes.
void BM_ArrowLz4InlineReference(benchmark::State& state)
{
    const std::string& frame = Lz4Batch();
    std::string output(TextBatch().message.size(), '\0');
    LZ4F_dctx* context = nullptr;
    LZ4F_createDecompressionContext(&context, LZ4F_VERSION);
    for (auto _ : state)
    {
        std::string bytes = frame;
        std::size_t in = 0;
        std::size_t out = 0;
        std::size_t hint = 1;
        while (0 != hint && in < bytes.size())
        {
            std::size_t inSize = bytes.size() - in;
            std::size_t outSize = output.size() - out;
            hint = LZ4F_decompress(context, &output[out], &outSize, bytes.data() + in, &inSize, nullptr);
            in += inSize;
            out += outSize;
            if (LZ4F_isError(hint))
            {
                state.SkipWithError(LZ4F_getErrorName(hint));
                break;
            }
        }
        benchmark::DoNotOptimize(output.data());
    }
    LZ4F_freeDecompressionContext(context);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * TextBatch().message.size()));
}

const bool registered = [] {
    FerrowBench::RegisterWithReference("ArrowDecodeConvert/fixed", BM_ArrowFixedWidth, "memcpy",
                                       BM_ArrowFixedWidthReference);
    FerrowBench::RegisterWithReference("ArrowDecodeConvert/utf8x10", BM_ArrowUtf8, "vector<string> copy",
                                       BM_ArrowUtf8Reference);
    FerrowBench::RegisterWithReference("ArrowLz4Inline", BM_ArrowLz4Inline, "LZ4F_decompress loop",
                                       BM_ArrowLz4InlineReference);
    return true;
}();

} // namespace
