// Reading a columnar fetch reply from memory: 10,000 rows of 4 int, 2 double
// and 4 text columns (about 20 bytes each), with some NULLs, as a server
// sends one page. Target: 300 MB/s or more of reply bytes. The reference
// beside it is memcpy of the same bytes, the least that taking the page
// costs. The same reply read by the driver's reply protocol, whose checks of
// lengths and type codes cost at most 5%, is measured beside Thrift's
// unchecked binary protocol.
#include "ThriftExtension/TEBoundedBinaryProtocol.h"

#include <thrift-generated/TCLIService_types.h>
#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/transport/TBufferTransports.h>

#include <benchmark/benchmark.h>

#include "bench_reference.h"

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace hs2 = apache::hive::service::cli::thrift;
using apache::thrift::protocol::TBinaryProtocol;
using apache::thrift::transport::TMemoryBuffer;

namespace
{
// Columns are laid out in this order, so the reply has ten: 0 to 3 int, 4 and 5 double, 6 to 9
// text.
constexpr int RowCount = 10000;
constexpr int IntColumns = 4;
constexpr int DoubleColumns = 2;
constexpr int StringColumns = 4;

// Every seventh row of a column NULL, starting at the column's index.
std::string NullBitmap(int in_column)
{
    // One bit per row, rounded up to whole bytes: 10,000 rows take 1,250.
    std::string nulls((RowCount + 7) / 8, '\0');
    // Column 9 starts at row 2, so its NULLs are rows 2, 9, 16 and so on.
    for (int row = in_column % 7; row < RowCount; row += 7)
    {
        // The lowest bit is the first row of a byte: row 9 is bit 1 of byte 1.
        nulls[static_cast<size_t>(row / 8)] = static_cast<char>(nulls[static_cast<size_t>(row / 8)] | (1 << (row % 8)));
    }
    return nulls;
}

std::string EncodedReply()
{
    // A fixed seed repeats the same number sequence in each run, which keeps the figures
    // comparable.
    std::mt19937 random(7);
    hs2::TFetchResultsResp reply;
    reply.status.statusCode = hs2::TStatusCode::SUCCESS_STATUS;
    reply.__set_hasMoreRows(true);
    reply.__set_results(hs2::TRowSet());
    std::vector<hs2::TColumn>& columns = reply.results.columns;
    // The columns are filled in place, without their setter, so the flag is raised by hand;
    // write() would otherwise leave this optional field out.
    reply.results.__isset.columns = true;
    columns.resize(IntColumns + DoubleColumns + StringColumns);
    // Runs on through the three loops, as it picks both the column and the offset of its NULLs.
    int index = 0;
    for (int i = 0; i < IntColumns; ++i, ++index)
    {
        columns[index].__set_i32Val(hs2::TI32Column());
        for (int row = 0; row < RowCount; ++row)
        {
            // NULL rows get a value too: the list holds an entry for every row, and the bitmap
            // alone marks the NULLs.
            columns[index].i32Val.values.push_back(static_cast<int32_t>(random()));
        }
        columns[index].i32Val.nulls = NullBitmap(index);
    }
    for (int i = 0; i < DoubleColumns; ++i, ++index)
    {
        columns[index].__set_doubleVal(hs2::TDoubleColumn());
        for (int row = 0; row < RowCount; ++row)
        {
            columns[index].doubleVal.values.push_back(static_cast<double>(random()) / 1000.0);
        }
        columns[index].doubleVal.nulls = NullBitmap(index);
    }
    static const char* const streets[] = {"Rue de la Paix ", "Baker Street ", "Via Appia Nuova ", "Unter den Linden "};
    for (int i = 0; i < StringColumns; ++i, ++index)
    {
        columns[index].__set_stringVal(hs2::TStringColumn());
        for (int row = 0; row < RowCount; ++row)
        {
            // Gives 14 to 21 bytes: a street of 13 to 17 characters and a number of one to four
            // digits.
            columns[index].stringVal.values.push_back(streets[random() % 4] + std::to_string(random() % 10000));
        }
        columns[index].stringVal.nulls = NullBitmap(index);
    }

    auto buffer = std::make_shared<TMemoryBuffer>();
    TBinaryProtocol protocol(buffer);
    reply.write(&protocol);
    return buffer->getBufferAsString();
}

const std::string& Reply()
{
    // Encoded once, at the first call, which each benchmark makes ahead of its timed loop.
    static const std::string reply = EncodedReply();
    return reply;
}

void BM_DecodeFetchReply(benchmark::State& state)
{
    // A copy of its own, since TMemoryBuffer takes a non-const pointer.
    std::string bytes = Reply();
    for (auto _ : state)
    {
        // OBSERVE reads the bytes where they lie without owning them, so they must outlive the
        // buffer. Reading uses a buffer up, hence a new one per iteration.
        auto buffer = std::make_shared<TMemoryBuffer>(reinterpret_cast<uint8_t*>(&bytes[0]),
                                                      static_cast<uint32_t>(bytes.size()), TMemoryBuffer::OBSERVE);
        TBinaryProtocol protocol(buffer);
        // A fresh reply makes each iteration pay for allocating its columns; a reused one would
        // keep their capacity.
        hs2::TFetchResultsResp reply;
        reply.read(&protocol);
        benchmark::DoNotOptimize(reply.results.columns.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

void BM_DecodeFetchReplyChecked(benchmark::State& state)
{
    std::string bytes = Reply();
    for (auto _ : state)
    {
        auto buffer = std::make_shared<TMemoryBuffer>(reinterpret_cast<uint8_t*>(&bytes[0]),
                                                      static_cast<uint32_t>(bytes.size()), TMemoryBuffer::OBSERVE);
        // The only step that differs from BM_DecodeFetchReply, so the gap between the two is the
        // cost of this protocol.
        std::shared_ptr<apache::thrift::protocol::TProtocol> protocol =
            apache::thrift::protocol::TECreateReplyProtocol(buffer);
        hs2::TFetchResultsResp reply;
        reply.read(protocol.get());
        benchmark::DoNotOptimize(reply.results.columns.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

void BM_MemcpyFetchReply(benchmark::State& state)
{
    const std::string& bytes = Reply();
    // Allocated before the loop, so that only the copy is timed.
    std::vector<char> target(bytes.size());
    for (auto _ : state)
    {
        std::memcpy(target.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(target.data());
        // Makes the compiler assume the copied bytes are read, so it can't drop the memcpy.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

const bool g_registered = [] {
    FerrowBench::RegisterWithReference("BM_DecodeFetchReply", BM_DecodeFetchReply, "memcpy", BM_MemcpyFetchReply);
    // Here the unchecked decoder, measured above against memcpy, serves as the reference itself.
    FerrowBench::RegisterWithReference("BM_DecodeFetchReplyChecked", BM_DecodeFetchReplyChecked, "unchecked",
                                       BM_DecodeFetchReply);
    return true;
}();

} // namespace
