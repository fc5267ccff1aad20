// LZ4 frame decompression over liblz4's frame API, with exact size checks,
// trace logs and the driver-support errors. Every helper takes a logger (may
// be null: nothing is logged) and a prefix put in front of each log line and
// passed as the first parameter of each error (the caller's file GUID, or
// the kind of row set).
#pragma once

#include "DriverSupport/DSComponentId.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/ILogger.h"
#include "Support/NumberConverter.h"
#include "Support/tavro_wstring.h"
#include "Tools/trace.h"

#include <lz4frame.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// A log line of the LZ4 helpers, also written to the trace channel.
#define DS_LZ4_LOG(logger, method, level, function, ...)                                                               \
    do                                                                                                                 \
    {                                                                                                                  \
        if (nullptr != (logger) && (logger)->GetLogLevel() >= (level))                                                 \
        {                                                                                                              \
            (logger)->method(::Tavro::DriverSupport::DS_LOG_NAMESPACE, "DSLZ4Utilities", (function), __VA_ARGS__);     \
        }                                                                                                              \
        TAVRO_TRACE(3, __VA_ARGS__);                                                                                   \
    } while (false)

#define DS_LZ4_ENTRANCE(logger, function)                                                                              \
    do                                                                                                                 \
    {                                                                                                                  \
        if (nullptr != (logger) && (logger)->GetLogLevel() >= ::Tavro::Support::LOG_TRACE)                             \
        {                                                                                                              \
            (logger)->LogFunctionEntrance(::Tavro::DriverSupport::DS_LOG_NAMESPACE, "DSLZ4Utilities", (function));     \
        }                                                                                                              \
        TAVRO_TRACE(4, "Entering function");                                                                           \
    } while (false)

namespace Tavro {
namespace DriverSupport {

// One output block of the decompression of data of unknown size.
constexpr size_t DS_LZ4_DECOMPRESSED_BLOCK_SIZE = 4194304;

[[noreturn]] inline void DSThrowLZ4Error(const char* in_key, const std::string& in_prefix,
                                         std::vector<Support::tavro_wstring> in_parameters)
{
    in_parameters.insert(in_parameters.begin(), Support::tavro_wstring(in_prefix.data(),
                                                                       static_cast<int32_t>(in_prefix.size()),
                                                                       Support::ENC_UTF_8));
    TAVROTHROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, DS_ERROR, Support::tavro_wstring(in_key),
                                       in_parameters));
}

inline Support::tavro_wstring DSLZ4SizeText(uint64_t in_size)
{
    return Support::NumberConverter::ConvertUInt64ToWString(in_size);
}

// Throws "DSLZ4FDecompressionError" when an LZ4 frame call's result is an error.
inline void DSCheckLZ4Error(Support::ILogger* in_log, size_t in_code, const std::string& in_functionName,
                            const std::string& in_prefix)
{
    DS_LZ4_ENTRANCE(in_log, "DSCheckLZ4Error");
    if (LZ4F_isError(in_code))
    {
        DSThrowLZ4Error("DSLZ4FDecompressionError", in_prefix,
                        {Support::tavro_wstring(in_functionName), Support::tavro_wstring(LZ4F_getErrorName(in_code))});
    }
}

// Owns the decompression context of one decompression.
class DSAutoLZ4FDecompressionCtx
{
public:
    DSAutoLZ4FDecompressionCtx(Support::ILogger* in_log, const std::string& in_prefix)
        : m_context(nullptr), m_log(in_log), m_prefix(&in_prefix)
    {
        DS_LZ4_ENTRANCE(m_log, "DSAutoLZ4FDecompressionCtx");
        DSCheckLZ4Error(m_log, LZ4F_createDecompressionContext(&m_context, LZ4F_VERSION),
                        "LZ4F_createDecompressionContext", *m_prefix);
    }

    virtual ~DSAutoLZ4FDecompressionCtx()
    {
        DS_LZ4_ENTRANCE(m_log, "~DSAutoLZ4FDecompressionCtx");
        const size_t result = LZ4F_freeDecompressionContext(m_context);
        // A destructor must not throw: a failure to free is only logged.
        if (LZ4F_isError(result))
        {
            DS_LZ4_LOG(m_log, LogError, Support::LOG_ERROR, "~DSAutoLZ4FDecompressionCtx",
                       "%sLZ4F_freeDecompressionContext failed: %s", m_prefix->c_str(), LZ4F_getErrorName(result));
        }
    }

    DSAutoLZ4FDecompressionCtx(const DSAutoLZ4FDecompressionCtx&) = delete;
    DSAutoLZ4FDecompressionCtx& operator=(const DSAutoLZ4FDecompressionCtx&) = delete;

    LZ4F_dctx* Get() const
    {
        return m_context;
    }

private:
    LZ4F_dctx* m_context;
    Support::ILogger* m_log;
    const std::string* m_prefix;
};

// One LZ4F_decompress call. On entry io_inputSize and io_outputSize hold the
// input offered and the output space; on return the input consumed and the
// bytes written. Returns LZ4F_decompress's hint: 0 once a frame is complete.
inline size_t DSLZ4FDecompressOneBlock(LZ4F_dctx* in_context, const uint8_t* in_input, size_t& io_inputSize,
                                       uint8_t* in_output, size_t& io_outputSize, Support::ILogger* in_log,
                                       const std::string& in_prefix)
{
    DS_LZ4_ENTRANCE(in_log, "DSLZ4FDecompressOneBlock");
    DS_LZ4_LOG(in_log, LogTrace, Support::LOG_TRACE, "DSLZ4FDecompressOneBlock",
               "%sCalling LZ4F_decompress with the following: \nNumber of bytes of compressed data remaining: %lli "
               "\nNumber of bytes of decompressed data buffer space remaining: %lli",
               in_prefix.c_str(), static_cast<long long>(io_inputSize), static_cast<long long>(io_outputSize));
    const size_t result = LZ4F_decompress(in_context, in_output, &io_outputSize, in_input, &io_inputSize, nullptr);
    DS_LZ4_LOG(in_log, LogTrace, Support::LOG_TRACE, "DSLZ4FDecompressOneBlock",
               "%sLZ4F_decompress function returned with the following: \nNumber of bytes of compressed data "
               "consumed: %lli \nNumber of bytes of decompressed data written to buffer: %lli Return value of "
               "LZ4F_decompress: %lli",
               in_prefix.c_str(), static_cast<long long>(io_inputSize), static_cast<long long>(io_outputSize),
               static_cast<long long>(result));
    DSCheckLZ4Error(in_log, result, "LZ4F_decompress", in_prefix);
    return result;
}

// Replaces io_buffer, whose first in_compressedSize bytes are LZ4 frames, by
// exactly in_expectedSize decompressed bytes. Frames may follow each other.
inline void DSLZ4FDcompress(Support::ILogger* in_log, std::string& io_buffer, size_t in_compressedSize,
                            uint64_t in_expectedSize, const std::string& in_prefix)
{
    DS_LZ4_ENTRANCE(in_log, "DSLZ4FDcompress");
    if (0 == in_compressedSize || io_buffer.empty())
    {
        DS_LZ4_LOG(in_log, LogDebug, Support::LOG_DEBUG, "DSLZ4FDcompress",
                   "%sNo compressed data passed in. Not proceeding with decompression.", in_prefix.c_str());
        if (0 != in_expectedSize)
        {
            DSThrowLZ4Error("DSLZ4FMissingCompressedDataError", in_prefix, {DSLZ4SizeText(in_expectedSize)});
        }
        return;
    }
    if (0 == in_expectedSize)
    {
        DS_LZ4_LOG(in_log, LogDebug, Support::LOG_DEBUG, "DSLZ4FDcompress",
                   "%sThe value 0 was passed in for in_expectedDecompressedDataSize. Not proceeding with "
                   "decompression.",
                   in_prefix.c_str());
        DSThrowLZ4Error("DSLZ4FIncorrectExpectedDecompressedDataSizeError", in_prefix,
                        {DSLZ4SizeText(in_compressedSize)});
    }
    const size_t compressedSize = in_compressedSize < io_buffer.size() ? in_compressedSize : io_buffer.size();
    std::string output(static_cast<size_t>(in_expectedSize), '\0');
    DSAutoLZ4FDecompressionCtx context(in_log, in_prefix);
    const uint8_t* input = reinterpret_cast<const uint8_t*>(io_buffer.data());
    size_t inputLeft = compressedSize;
    size_t written = 0;
    while (0 < inputLeft)
    {
        size_t consumed = inputLeft;
        size_t produced = output.size() - written;
        const size_t result =
            DSLZ4FDecompressOneBlock(context.Get(), input, consumed, reinterpret_cast<uint8_t*>(&output[written]),
                                     produced, in_log, in_prefix);
        const size_t inputAfter = inputLeft - consumed;
        const size_t spaceAfter = output.size() - written - produced;
        if (0 == result && 0 < inputAfter && 0 < spaceAfter)
        {
            DS_LZ4_LOG(in_log, LogTrace, Support::LOG_TRACE, "DSLZ4FDcompress",
                       "%sFrame successfully decompressed, %lli bytes of compressed data remaining. \nContinue to "
                       "decompress next frame with DSLZ4FDecompressOneBlock.",
                       in_prefix.c_str(), static_cast<long long>(inputAfter));
        }
        if (0 < inputAfter && 0 == spaceAfter)
        {
            DSThrowLZ4Error("DSLZ4FCompressedDataMissedError", in_prefix, {DSLZ4SizeText(inputAfter)});
        }
        input += consumed;
        inputLeft = inputAfter;
        written += produced;
        if (0 == inputLeft && 0 < spaceAfter)
        {
            DSThrowLZ4Error("DSLZ4FDecompressedDataSmallerThanExpectedError", in_prefix,
                            {DSLZ4SizeText(written), DSLZ4SizeText(in_expectedSize)});
        }
    }
    io_buffer.swap(output);
}

// A decompression context kept from one decompression to the next: creating
// one, and the buffers it makes for its first frame, costs more than
// decoding a small frame. Each decompression restarts it first. It records
// the largest block size of the frames it read, which sets the memory it
// holds.
class DSLZ4FKeptDecompressionCtx
{
public:
    DSLZ4FKeptDecompressionCtx(Support::ILogger* in_log, const std::string& in_prefix) : m_context(nullptr)
    {
        Create(in_log, in_prefix);
    }

    // Freeing reports the stage a frame was left in, never an error.
    ~DSLZ4FKeptDecompressionCtx() { LZ4F_freeDecompressionContext(m_context); }

    DSLZ4FKeptDecompressionCtx(const DSLZ4FKeptDecompressionCtx&) = delete;
    DSLZ4FKeptDecompressionCtx& operator=(const DSLZ4FKeptDecompressionCtx&) = delete;

    LZ4F_dctx* Get() const { return m_context; }

    // Readies the context for a new frame. After a frame that ended, a reset
    // keeps its buffers. After one left unfinished (an error, or its end
    // missing) a new context is made: liblz4's reset keeps the unfinished
    // frame's remaining content size, which fails the next frame without one.
    void Restart(Support::ILogger* in_log, const std::string& in_prefix)
    {
        if (m_isFrameOpen)
        {
            LZ4F_freeDecompressionContext(m_context);
            m_context = nullptr;
            m_largestBlockSize = LZ4F_default;
            Create(in_log, in_prefix);
        }
        else
        {
            LZ4F_resetDecompressionContext(m_context);
        }
        m_isFrameOpen = true;
    }

    // The frame begun since the last Restart has been read to its end.
    void NoteFrameEnded() { m_isFrameOpen = false; }

    // A frame of in_blockSize blocks is read; LZ4F_default reads as 64 KiB.
    void NoteBlockSize(LZ4F_blockSizeID_t in_blockSize)
    {
        const LZ4F_blockSizeID_t size = LZ4F_default == in_blockSize ? LZ4F_max64KB : in_blockSize;
        if (size > m_largestBlockSize)
        {
            m_largestBlockSize = size;
        }
    }

    // A frame is read whose header the decompression decodes on its own.
    void NoteUnknownBlockSize() { m_largestBlockSize = LZ4F_max4MB; }

    // The largest block size read so far (LZ4F_default: none yet).
    LZ4F_blockSizeID_t LargestBlockSize() const { return m_largestBlockSize; }

private:
    void Create(Support::ILogger* in_log, const std::string& in_prefix)
    {
        DS_LZ4_ENTRANCE(in_log, "DSLZ4FKeptDecompressionCtx");
        DSCheckLZ4Error(in_log, LZ4F_createDecompressionContext(&m_context, LZ4F_VERSION),
                        "LZ4F_createDecompressionContext", in_prefix);
    }

    LZ4F_dctx* m_context;
    LZ4F_blockSizeID_t m_largestBlockSize = LZ4F_default;
    bool m_isFrameOpen = false;
};

inline void DSLZ4FLogNoInput(Support::ILogger* in_log, const std::string& in_prefix)
{
    DS_LZ4_LOG(in_log, LogDebug, Support::LOG_DEBUG, "DSLZ4FDcompress",
               "%sNo compressed data passed in. Not proceeding with decompression.", in_prefix.c_str());
}

// The first output block of the decompression of data of unknown size: the
// content size its first frame announces, when the input could hold that
// much (an LZ4 block expands at most 255 times); else a guess from the
// input, at most one block of DS_LZ4_DECOMPRESSED_BLOCK_SIZE.
inline size_t DSLZ4FFirstBlockSize(unsigned long long in_contentSize, size_t in_inputSize)
{
    constexpr size_t LARGEST_EXPANSION = 256;
    constexpr size_t GUESSED_EXPANSION = 4;
    constexpr size_t SMALLEST_GUESS = 256;
    const size_t inputBound = in_inputSize > SIZE_MAX / LARGEST_EXPANSION ? SIZE_MAX : in_inputSize * LARGEST_EXPANSION;
    if (0 != in_contentSize && in_contentSize <= inputBound)
    {
        return static_cast<size_t>(in_contentSize);
    }
    const size_t guess = in_inputSize > DS_LZ4_DECOMPRESSED_BLOCK_SIZE / GUESSED_EXPANSION
                             ? DS_LZ4_DECOMPRESSED_BLOCK_SIZE
                             : in_inputSize * GUESSED_EXPANSION;
    return guess < SMALLEST_GUESS ? SMALLEST_GUESS : guess;
}

// Replaces io_buffer, which holds one LZ4 frame, by its content, whose size
// is not known in advance, with io_context, restarted first. The output
// goes into a first block sized by DSLZ4FFirstBlockSize, which becomes the
// result when it holds it all, then into blocks of
// DS_LZ4_DECOMPRESSED_BLOCK_SIZE joined once at the end. Decoding ends with
// the first complete frame; bytes after it are not read.
inline void DSLZ4FDcompress(Support::ILogger* in_log, std::string& io_buffer, const std::string& in_prefix,
                            DSLZ4FKeptDecompressionCtx& io_context)
{
    DS_LZ4_ENTRANCE(in_log, "DSLZ4FDcompress");
    if (io_buffer.empty())
    {
        DSLZ4FLogNoInput(in_log, in_prefix);
        return;
    }
    io_context.Restart(in_log, in_prefix);
    const uint8_t* input = reinterpret_cast<const uint8_t*>(io_buffer.data());
    size_t inputLeft = io_buffer.size();
    // The header read here is consumed; one that cannot be read is left
    // to the decompression, which reports it as it always did.
    LZ4F_frameInfo_t frame = LZ4F_INIT_FRAMEINFO;
    size_t headerSize = inputLeft;
    if (LZ4F_isError(LZ4F_getFrameInfo(io_context.Get(), &frame, input, &headerSize)))
    {
        headerSize = 0;
        frame.contentSize = 0;
        io_context.NoteUnknownBlockSize();
    }
    else
    {
        io_context.NoteBlockSize(frame.blockSizeID);
    }
    input += headerSize;
    inputLeft -= headerSize;

    std::string first(DSLZ4FFirstBlockSize(frame.contentSize, io_buffer.size()), '\0');
    // Left uninitialised: every byte joined was written by the decompression.
    struct Block
    {
        std::unique_ptr<uint8_t[]> m_bytes = std::unique_ptr<uint8_t[]>(new uint8_t[DS_LZ4_DECOMPRESSED_BLOCK_SIZE]);
        size_t m_used = 0;
    };
    std::vector<Block> blocks;
    uint8_t* block = reinterpret_cast<uint8_t*>(&first[0]);
    size_t blockSize = first.size();
    size_t blockFree = blockSize;
    size_t firstUsed = 0;
    size_t total = 0;
    bool last = false;
    while (!last)
    {
        size_t consumed = inputLeft;
        size_t produced = blockFree;
        const size_t result = DSLZ4FDecompressOneBlock(io_context.Get(), input, consumed,
                                                       block + (blockSize - blockFree), produced, in_log, in_prefix);
        blockFree -= produced;
        input += consumed;
        inputLeft -= consumed;
        if (0 == result)
        {
            io_context.NoteFrameEnded();
        }
        // With the input used up, output the frame still holds (the block
        // was full) is flushed into the next block; a call that moves nothing
        // ends a frame that is cut short.
        last = 0 == result || (0 == inputLeft && 0 < blockFree) || (0 == consumed && 0 == produced);
        // A call that fills the block may leave the frame's output pending
        // inside the context: it goes on in a new block.
        if (!last && result <= blockFree && 0 < blockFree)
        {
            continue;
        }
        if (!last)
        {
            DS_LZ4_LOG(in_log, LogTrace, Support::LOG_TRACE, "DSLZ4FDcompress",
                       "%sThere are %lli bytes of free space remaining in the decompressed data buffer, which is not "
                       "big enough to store the next block of decompressed data of size %lli bytes. A new "
                       "decompressed data buffer will be created.",
                       in_prefix.c_str(), static_cast<long long>(blockFree), static_cast<long long>(result));
        }
        const size_t used = blockSize - blockFree;
        (blocks.empty() ? firstUsed : blocks.back().m_used) = used;
        total += used;
        DS_LZ4_LOG(in_log, LogTrace, Support::LOG_TRACE, "DSLZ4FDcompress",
                   "%sCurrent total decompressed data size is %lli bytes.", in_prefix.c_str(),
                   static_cast<long long>(total));
        if (!last)
        {
            blocks.emplace_back();
            block = blocks.back().m_bytes.get();
            blockSize = DS_LZ4_DECOMPRESSED_BLOCK_SIZE;
            blockFree = blockSize;
            DS_LZ4_LOG(in_log, LogTrace, Support::LOG_TRACE, "DSLZ4FDcompress",
                       "%sCreated a new decompressed data buffer with %lli bytes free space for storing the next "
                       "block of decompressed data.",
                       in_prefix.c_str(), static_cast<long long>(DS_LZ4_DECOMPRESSED_BLOCK_SIZE));
        }
    }
    DS_LZ4_LOG(in_log, LogTrace, Support::LOG_TRACE, "DSLZ4FDcompress", "%sAll compressed data has been decompressed.",
               in_prefix.c_str());
    first.resize(firstUsed);
    if (!blocks.empty())
    {
        first.reserve(total);
        for (const Block& joined : blocks)
        {
            first.append(reinterpret_cast<const char*>(joined.m_bytes.get()), joined.m_used);
        }
    }
    io_buffer.swap(first);
}

// The same with a context of its own, made only when there is input.
inline void DSLZ4FDcompress(Support::ILogger* in_log, std::string& io_buffer, const std::string& in_prefix)
{
    if (io_buffer.empty())
    {
        DS_LZ4_ENTRANCE(in_log, "DSLZ4FDcompress");
        DSLZ4FLogNoInput(in_log, in_prefix);
        return;
    }
    DSLZ4FKeptDecompressionCtx context(in_log, in_prefix);
    DSLZ4FDcompress(in_log, io_buffer, in_prefix, context);
}

} // namespace DriverSupport
} // namespace Tavro
