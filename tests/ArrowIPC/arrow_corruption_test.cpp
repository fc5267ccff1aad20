// Truncated and corrupted copies of streams written by the apache-arrow
// package: each reading step either fails with a status or hands out arrays
// whose every value lies inside the bytes (the sanitizer builds check the
// accesses); it never crashes.
#include "ArrowIPC/ArrowMessage.h"
#include "ArrowIPC/ArrowStreamReader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "arrow_testing.h"

using namespace Tavro::ArrowIPC;
using namespace ArrowTesting;

namespace {

struct Outcome
{
    bool m_failed = false;
    int64_t m_rows = 0;
};

// Reads a whole stream from a copy of exactly its bytes on the heap, so that
// the sanitizers catch a read past them.
Outcome ReadCopy(const std::string& in_bytes)
{
    std::unique_ptr<uint8_t[]> copy(new uint8_t[in_bytes.size() + 1]);
    std::memcpy(copy.get(), in_bytes.data(), in_bytes.size());
    Outcome outcome;
    ArrowStreamReader reader;
    if (!reader.Open(copy.get(), in_bytes.size()).IsOK())
    {
        outcome.m_failed = true;
        return outcome;
    }
    for (int guard = 0; guard < 1000; ++guard)
    {
        ArrowRecordBatch batch;
        bool end = false;
        if (!reader.ReadNext(batch, end).IsOK())
        {
            outcome.m_failed = true;
            return outcome;
        }
        if (end)
        {
            return outcome;
        }
        TouchAll(batch);
        outcome.m_rows += batch.m_length;
    }
    ADD_FAILURE() << "the reader did not reach an end";
    return outcome;
}

class ArrowCorruptionTest : public testing::TestWithParam<const char*>
{
};

TEST_P(ArrowCorruptionTest, TruncatedCopiesFailInsideAMessage)
{
    const std::string& stream = Stream(GetParam());
    ASSERT_FALSE(stream.empty());
    const std::vector<std::pair<size_t, size_t>> ranges = MessageRanges(stream);
    for (size_t length = 0; length < stream.size(); ++length)
    {
        bool atBoundary = false;
        for (const auto& range : ranges)
        {
            atBoundary = atBoundary || range.second == length;
        }
        const Outcome outcome = ReadCopy(stream.substr(0, length));
        // Cut between messages, the rest reads as a shorter stream (or, before
        // the schema's end, not at all); cut inside one, the read fails.
        if (atBoundary)
        {
            EXPECT_FALSE(outcome.m_failed) << GetParam() << " cut at " << length;
        }
        else
        {
            EXPECT_TRUE(outcome.m_failed) << GetParam() << " cut at " << length;
        }
    }
}

TEST_P(ArrowCorruptionTest, CorruptedCopiesNeverReadOutside)
{
    const std::string& stream = Stream(GetParam());
    ASSERT_FALSE(stream.empty());
    size_t failures = 0;
    for (size_t at = 0; at < stream.size(); ++at)
    {
        for (const uint8_t pattern : {uint8_t(0xFF), uint8_t(0x80), uint8_t(0x01)})
        {
            std::string copy = stream;
            copy[at] = static_cast<char>(static_cast<uint8_t>(copy[at]) ^ pattern);
            failures += ReadCopy(copy).m_failed ? 1 : 0;
        }
    }
    // Flips in the message lengths and flatbuffer offsets cannot all pass.
    EXPECT_LT(0u, failures);
}

INSTANTIATE_TEST_SUITE_P(Streams, ArrowCorruptionTest,
                         testing::Values("types.arrows", "types_nulls.arrows", "types_legacy.arrows",
                                         "batches.arrows", "empty.arrows"),
                         [](const testing::TestParamInfo<const char*>& in_info) {
                             const std::string file = in_info.param;
                             return file.substr(0, file.find('.'));
                         });

} // namespace
