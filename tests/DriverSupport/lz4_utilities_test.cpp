// The LZ4 helpers over frames made by liblz4's own compressor: the errors of
// the expected-size form, frames back to back, and the unknown-size form
// past one 4 MiB block and with a frame after the first.
#include "DriverSupport/DSLZ4Utilities.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace Tavro::DriverSupport;
using Tavro::Support::ErrorException;

namespace {

std::string Frame(const std::string& in_content)
{
    std::string frame(LZ4F_compressFrameBound(in_content.size(), nullptr), '\0');
    const size_t size = LZ4F_compressFrame(&frame[0], frame.size(), in_content.data(), in_content.size(), nullptr);
    EXPECT_FALSE(LZ4F_isError(size));
    frame.resize(size);
    return frame;
}

// Text that compresses, but not to nothing.
std::string Content(size_t in_size, uint32_t in_seed)
{
    std::string text(in_size, '\0');
    uint32_t state = in_seed;
    for (size_t i = 0; i < in_size; ++i)
    {
        state = state * 1103515245u + 12345u;
        text[i] = static_cast<char>('a' + (state >> 16) % 8);
    }
    return text;
}

const std::string PREFIX = "File 1234: ";

struct ExpectedSizeCase
{
    const char* m_name;
    std::string m_input;
    uint64_t m_expectedSize;
    // "" for success, which leaves m_output in the buffer.
    const char* m_key;
    std::vector<std::string> m_parameters;
    std::string m_output;
};

std::vector<ExpectedSizeCase> ExpectedSizeCases()
{
    const std::string first = Content(1000, 1);
    const std::string second = Content(700, 2);
    const std::string twoFrames = Frame(first) + Frame(second);
    std::string corrupt = Frame(first);
    corrupt[0] = 'X'; // the magic number
    const std::string size = std::to_string(first.size() + second.size());
    const std::string firstFrame = Frame(first);
    return {
        {"TwoFramesBackToBack", twoFrames, first.size() + second.size(), "", {}, first + second},
        {"NothingAndNothingExpected", "", 0, "", {}, ""},
        {"OneByteMoreExpected", twoFrames, first.size() + second.size() + 1,
         "DSLZ4FDecompressedDataSmallerThanExpectedError", {PREFIX, size, std::to_string(first.size() + second.size() + 1)}, ""},
        // The first frame fills the output with the second frame left over.
        {"InputLeftWhenFull", twoFrames, first.size(), "DSLZ4FCompressedDataMissedError",
         {PREFIX, std::to_string(twoFrames.size() - firstFrame.size())}, ""},
        {"ZeroExpectedWithInput", twoFrames, 0, "DSLZ4FIncorrectExpectedDecompressedDataSizeError",
         {PREFIX, std::to_string(twoFrames.size())}, ""},
        {"NoInputButTenExpected", "", 10, "DSLZ4FMissingCompressedDataError", {PREFIX, "10"}, ""},
        {"CorruptFrameHeader", corrupt, first.size(), "DSLZ4FDecompressionError",
         {PREFIX, "LZ4F_decompress", "ERROR_frameType_unknown"}, ""},
    };
}

std::vector<std::string> Parameters(const ErrorException& in_error)
{
    std::vector<std::string> parameters;
    for (const Tavro::Support::tavro_wstring& parameter : in_error.GetMessageParams())
    {
        parameters.push_back(parameter.GetAsUTF8());
    }
    return parameters;
}

TEST(DSLZ4UtilitiesTest, ExpectedSizeForm)
{
    for (const ExpectedSizeCase& test : ExpectedSizeCases())
    {
        SCOPED_TRACE(test.m_name);
        std::string buffer = test.m_input;
        try
        {
            DSLZ4FDcompress(nullptr, buffer, buffer.size(), test.m_expectedSize, PREFIX);
            EXPECT_STREQ("", test.m_key);
            EXPECT_EQ(test.m_output, buffer);
        }
        catch (const ErrorException& e)
        {
            EXPECT_EQ(test.m_key, e.GetMessageKeyOrText().GetAsUTF8());
            EXPECT_EQ(DS_ERROR, e.GetComponentId());
            EXPECT_EQ(test.m_parameters, Parameters(e));
            // A failure leaves the caller's bytes as they were.
            EXPECT_EQ(test.m_input, buffer);
        }
    }
}

TEST(DSLZ4UtilitiesTest, UnknownSizeFormJoinsBlocksPastFourMebibytes)
{
    const std::string content = Content(DS_LZ4_DECOMPRESSED_BLOCK_SIZE * 2 + 12345, 3);
    std::string buffer = Frame(content);
    DSLZ4FDcompress(nullptr, buffer, PREFIX);
    EXPECT_EQ(content.size(), buffer.size());
    EXPECT_TRUE(content == buffer);
}

TEST(DSLZ4UtilitiesTest, UnknownSizeFormDecodesOnlyTheFirstFrame)
{
    const std::string first = Content(5000, 4);
    std::string buffer = Frame(first) + Frame(Content(3000, 5));
    DSLZ4FDcompress(nullptr, buffer, PREFIX);
    EXPECT_EQ(first, buffer);

    std::string empty;
    DSLZ4FDcompress(nullptr, empty, PREFIX);
    EXPECT_TRUE(empty.empty());
}

TEST(DSLZ4UtilitiesTest, UnknownSizeFormReportsCorruptFrames)
{
    std::string buffer = Frame(Content(100, 6));
    buffer[0] = 'X';
    try
    {
        DSLZ4FDcompress(nullptr, buffer, "Arrow Based Set: ");
        ADD_FAILURE() << "a corrupt frame was decompressed";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ("DSLZ4FDecompressionError", e.GetMessageKeyOrText().GetAsUTF8());
        EXPECT_EQ((std::vector<std::string>{"Arrow Based Set: ", "LZ4F_decompress", "ERROR_frameType_unknown"}),
                  Parameters(e));
    }
}

} // namespace
