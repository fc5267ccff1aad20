// The LZ4 helpers over frames made by liblz4's own compressor: the errors of
// the expected-size form, frames back to back, and the unknown-size form
// past one 4 MiB block, with a frame after the first, with and without the
// content size in the header, and through one context kept across frames.
#include "DriverSupport/DSLZ4Utilities.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace Tavro::DriverSupport;
using Tavro::Support::ErrorException;

namespace {

// Compresses generated text with liblz4, runs it through the DSLZ4FDcompress overloads and
// compares the resulting bytes, or the key and parameters of the error. The buffer handed in holds
// the compressed input and afterwards the output, so the table-driven tests copy each input before
// a call. The overload with an expected size reads frames back to back until that size is reached,
// while the others stop after the first frame. The overload with a kept context runs many frames
// through one context, so state left over from an earlier frame would spoil a later one.
std::string Frame(const std::string& in_content, const LZ4F_preferences_t* in_preferences = nullptr)
{
    // LZ4F_compressFrame refuses a destination smaller than this worst-case bound, so the string
    // starts that large and is cut to the written size afterwards.
    std::string frame(LZ4F_compressFrameBound(in_content.size(), in_preferences), '\0');
    const size_t size =
        LZ4F_compressFrame(&frame[0], frame.size(), in_content.data(), in_content.size(), in_preferences);
    EXPECT_FALSE(LZ4F_isError(size));
    frame.resize(size);
    return frame;
}

// Text that compresses, but not to nothing.
std::string Content(size_t in_size, uint32_t in_seed)
{
    // The same size and seed give the same text on every run; unsigned arithmetic wraps around by
    // definition.
    std::string text(in_size, '\0');
    uint32_t state = in_seed;
    for (size_t i = 0; i < in_size; ++i)
    {
        state = state * 1103515245u + 12345u;
        // Takes higher bits of the state, as the low bits of such a generator repeat quickly, and
        // maps them to the letters a to h. With seed 1 the first state is 1103527590, shifted
        // 16838, and 16838 % 8 = 6 gives 'g'.
        text[i] = static_cast<char>('a' + (state >> 16) % 8);
    }
    return text;
}

// Passed to the calls as the error prefix; it must come back as the first message parameter.
const std::string PREFIX = "File 1234: ";

// Frame settings besides liblz4's defaults (64 KiB linked blocks, no content
// size, no checksums).
LZ4F_preferences_t WithContentSize(LZ4F_blockSizeID_t in_blockSize = LZ4F_default)
{
    LZ4F_preferences_t preferences = LZ4F_INIT_PREFERENCES;
    // Any value other than 0 is replaced by the real size.
    preferences.frameInfo.contentSize = 1;
    preferences.frameInfo.contentChecksumFlag = LZ4F_contentChecksumEnabled;
    preferences.frameInfo.blockChecksumFlag = LZ4F_blockChecksumEnabled;
    preferences.frameInfo.blockSizeID = in_blockSize;
    return preferences;
}

// Independent blocks do not refer back to the data of earlier blocks, so they take another path
// through the decoder than linked ones.
LZ4F_preferences_t IndependentBlocks(LZ4F_blockSizeID_t in_blockSize)
{
    LZ4F_preferences_t preferences = LZ4F_INIT_PREFERENCES;
    preferences.frameInfo.blockMode = LZ4F_blockIndependent;
    preferences.frameInfo.blockSizeID = in_blockSize;
    return preferences;
}

// One call with an expected size. When m_key names an error, m_parameters is compared and m_output
// is not read.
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
    // 1000 + 700 = 1700. OneByteMoreExpected asks for 1701, and its error carries both numbers,
    // the decoded size before the expected one.
    const std::string size = std::to_string(first.size() + second.size());
    // Its length shows where the second frame begins in twoFrames, so InputLeftWhenFull can name
    // the exact number of unread bytes.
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

// Turns the wide message parameters into UTF-8, in their order, so they compare directly with
// plain string lists.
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
            // Reached only when nothing was thrown, so a case that names an error fails here
            // instead of passing unnoticed.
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
    // With the 4 MiB block of the test's name this is 8388608 + 12345 = 8400953 bytes, which ends
    // inside a third block.
    const std::string content = Content(DS_LZ4_DECOMPRESSED_BLOCK_SIZE * 2 + 12345, 3);
    std::string buffer = Frame(content);
    DSLZ4FDcompress(nullptr, buffer, PREFIX);
    EXPECT_EQ(content.size(), buffer.size());
    // EXPECT_EQ would print megabytes of text on a mismatch, so only the result of the comparison
    // is checked.
    EXPECT_TRUE(content == buffer);
}

TEST(DSLZ4UtilitiesTest, UnknownSizeFormDecodesOnlyTheFirstFrame)
{
    const std::string first = Content(5000, 4);
    std::string buffer = Frame(first) + Frame(Content(3000, 5));
    DSLZ4FDcompress(nullptr, buffer, PREFIX);
    // The second frame is dropped without an error, whereas the expected-size overload reports
    // input that is left over.
    EXPECT_EQ(first, buffer);

    std::string empty;
    DSLZ4FDcompress(nullptr, empty, PREFIX);
    EXPECT_TRUE(empty.empty());
}

struct UnknownSizeCase
{
    const char* m_name;
    std::string m_input;
    // The content of the first frame.
    std::string m_output;
};

std::vector<UnknownSizeCase> UnknownSizeCases()
{
    const LZ4F_preferences_t sized = WithContentSize();
    // The one entry of the table with 4 MiB blocks; the check of LargestBlockSize after the loop
    // depends on it.
    const LZ4F_preferences_t sizedLarge = WithContentSize(LZ4F_max4MB);
    const LZ4F_preferences_t independent = IndependentBlocks(LZ4F_max256KB);
    const std::string small = Content(300, 7);
    const std::string large = Content(DS_LZ4_DECOMPRESSED_BLOCK_SIZE * 2 + 999, 8);
    // Compresses far better than the first block's guess.
    const std::string repeated(DS_LZ4_DECOMPRESSED_BLOCK_SIZE + 4321, 'z');
    return {
        {"SmallWithoutContentSize", Frame(small), small},
        {"SmallWithContentSizeAndChecksums", Frame(small, &sized), small},
        {"EmptyContentWithContentSize", Frame("", &sized), ""},
        {"LargeWithContentSize", Frame(large, &sizedLarge), large},
        {"FarLargerThanItsFirstBlock", Frame(repeated), repeated},
        {"FarLargerThanItsFirstBlockInIndependentBlocks", Frame(repeated, &independent), repeated},
        {"ContentSizeOfTheFirstFrameOnly", Frame(small, &sized) + Frame(large, &sized), small},
    };
}

TEST(DSLZ4UtilitiesTest, UnknownSizeFormWithItsOwnOrAKeptContext)
{
    DSLZ4FKeptDecompressionCtx kept(nullptr, PREFIX);
    for (const UnknownSizeCase& test : UnknownSizeCases())
    {
        SCOPED_TRACE(test.m_name);
        std::string own = test.m_input;
        DSLZ4FDcompress(nullptr, own, PREFIX);
        EXPECT_EQ(test.m_output.size(), own.size());
        EXPECT_TRUE(test.m_output == own);

        // The first call replaced its buffer with the output, so the input is copied again, this
        // time for the context that has already served the earlier cases.
        std::string reused = test.m_input;
        DSLZ4FDcompress(nullptr, reused, PREFIX, kept);
        EXPECT_EQ(test.m_output.size(), reused.size());
        EXPECT_TRUE(test.m_output == reused);
    }
    // The maximum stays at 4 MiB although the frames decoded after that one use blocks of 64 and
    // 256 KiB.
    EXPECT_EQ(LZ4F_max4MB, kept.LargestBlockSize());
}

// A frame left unfinished, by an error or by its end missing, leaves
// nothing behind in a kept context, with or without a content size.
TEST(DSLZ4UtilitiesTest, AKeptContextStartsEveryDecompressionAfresh)
{
    // 200000 = 3 * 65536 + 3392, so with the default 64 KiB blocks the frame has four blocks and a
    // cut at half its length falls well after the header.
    const std::string content = Content(200000, 9);
    const std::string plain = Frame(content);
    const LZ4F_preferences_t checked = WithContentSize();
    const std::string sized = Frame(content, &checked);
    // The block checksums find the flipped byte.
    std::string corrupt = sized;
    // XOR with a nonzero value changes the byte whatever it held before.
    corrupt[corrupt.size() / 2] ^= 0x5A;
    struct Unfinished
    {
        const char* m_name;
        std::string m_input;
        // "" when the part decoded is kept.
        const char* m_error;
    };
    const std::vector<Unfinished> unfinished = {
        {"PlainCutShort", plain.substr(0, plain.size() / 2), ""},
        {"SizedCutShort", sized.substr(0, sized.size() / 2), ""},
        {"SizedCorrupt", corrupt, "ERROR_blockChecksum_invalid"},
    };
    DSLZ4FKeptDecompressionCtx kept(nullptr, PREFIX);
    // No frame has been decoded yet, so there is no block size to report.
    EXPECT_EQ(LZ4F_default, kept.LargestBlockSize());
    for (const Unfinished& test : unfinished)
    {
        SCOPED_TRACE(test.m_name);
        std::string input = test.m_input;
        try
        {
            DSLZ4FDcompress(nullptr, input, PREFIX, kept);
            EXPECT_STREQ("", test.m_error);
            // A missing end is not an error in this form: the call returns what it could decode,
            // which has to be shorter than the content and an exact beginning of it.
            EXPECT_LT(input.size(), content.size());
            EXPECT_EQ(content.substr(0, input.size()), input);
        }
        catch (const ErrorException& e)
        {
            EXPECT_EQ((std::vector<std::string>{PREFIX, "LZ4F_decompress", test.m_error}), Parameters(e));
        }
        // Both kinds of whole frame follow each unfinished one. A decoder still waiting for the
        // rest of the old frame would take the new header for block data.
        for (const std::string* whole : {&plain, &sized})
        {
            std::string next = *whole;
            DSLZ4FDcompress(nullptr, next, PREFIX, kept);
            EXPECT_TRUE(content == next);
        }
    }
    // A frame written with LZ4F_default names 64 KiB in its header, so the context now reports
    // that size and no longer LZ4F_default.
    EXPECT_EQ(LZ4F_max64KB, kept.LargestBlockSize());
}

TEST(DSLZ4UtilitiesTest, UnknownSizeFormReportsCorruptFrames)
{
    std::string buffer = Frame(Content(100, 6));
    buffer[0] = 'X';
    DSLZ4FKeptDecompressionCtx kept(nullptr, PREFIX);
    // The same broken frame goes through both overloads, which must report it alike and leave the
    // input as it was.
    for (const bool isKept : {false, true})
    {
        SCOPED_TRACE(isKept);
        std::string input = buffer;
        try
        {
            if (isKept)
            {
                DSLZ4FDcompress(nullptr, input, "Arrow Based Set: ", kept);
            }
            else
            {
                DSLZ4FDcompress(nullptr, input, "Arrow Based Set: ");
            }
            // Records the failure without ending the test, so the other overload still gets its
            // turn.
            ADD_FAILURE() << "a corrupt frame was decompressed";
        }
        catch (const ErrorException& e)
        {
            EXPECT_EQ("DSLZ4FDecompressionError", e.GetMessageKeyOrText().GetAsUTF8());
            EXPECT_EQ((std::vector<std::string>{"Arrow Based Set: ", "LZ4F_decompress", "ERROR_frameType_unknown"}),
                      Parameters(e));
            EXPECT_EQ(buffer, input);
        }
    }
}

} // namespace
