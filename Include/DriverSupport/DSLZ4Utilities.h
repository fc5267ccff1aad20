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

// Replaces io_buffer, which holds one LZ4 frame, by its content, whose size
// is not known in advance: the output goes into 4 MiB blocks joined once at
// the end. Decoding ends with the first complete frame; bytes after it are
// not read.
inline void DSLZ4FDcompress(Support::ILogger* in_log, std::string& io_buffer, const std::string& in_prefix)
{
    DS_LZ4_ENTRANCE(in_log, "DSLZ4FDcompress");
    if (io_buffer.empty())
    {
        DS_LZ4_LOG(in_log, LogDebug, Support::LOG_DEBUG, "DSLZ4FDcompress",
                   "%sNo compressed data passed in. Not proceeding with decompression.", in_prefix.c_str());
        return;
    }
    // Left uninitialised: every byte joined was written by the decompression.
    struct Block
    {
        std::unique_ptr<uint8_t[]> m_bytes = std::unique_ptr<uint8_t[]>(new uint8_t[DS_LZ4_DECOMPRESSED_BLOCK_SIZE]);
        size_t m_free = DS_LZ4_DECOMPRESSED_BLOCK_SIZE;
        size_t m_used = 0;
    };
    DSAutoLZ4FDecompressionCtx context(in_log, in_prefix);
    std::vector<Block> blocks(1);
    const uint8_t* input = reinterpret_cast<const uint8_t*>(io_buffer.data());
    size_t inputLeft = io_buffer.size();
    size_t total = 0;
    bool last = false;
    while (!last)
    {
        Block& block = blocks.back();
        size_t consumed = inputLeft;
        size_t produced = block.m_free;
        const size_t result =
            DSLZ4FDecompressOneBlock(context.Get(), input, consumed,
                                     block.m_bytes.get() + (DS_LZ4_DECOMPRESSED_BLOCK_SIZE - block.m_free), produced,
                                     in_log, in_prefix);
        block.m_free -= produced;
        input += consumed;
        inputLeft -= consumed;
        // With the input used up, output the frame still holds (the block
        // was full) is flushed into the next block; a call that moves nothing
        // ends a frame that is cut short.
        last = 0 == result || (0 == inputLeft && 0 < block.m_free) || (0 == consumed && 0 == produced);
        // A call that fills the block may leave the frame's output pending
        // inside the context: it goes on in a new block.
        if (!last && result <= block.m_free && 0 < block.m_free)
        {
            continue;
        }
        if (!last)
        {
            DS_LZ4_LOG(in_log, LogTrace, Support::LOG_TRACE, "DSLZ4FDcompress",
                       "%sThere are %lli bytes of free space remaining in the decompressed data buffer, which is not "
                       "big enough to store the next block of decompressed data of size %lli bytes. A new "
                       "decompressed data buffer will be created.",
                       in_prefix.c_str(), static_cast<long long>(block.m_free), static_cast<long long>(result));
        }
        block.m_used = DS_LZ4_DECOMPRESSED_BLOCK_SIZE - block.m_free;
        total += block.m_used;
        DS_LZ4_LOG(in_log, LogTrace, Support::LOG_TRACE, "DSLZ4FDcompress",
                   "%sCurrent total decompressed data size is %lli bytes.", in_prefix.c_str(),
                   static_cast<long long>(total));
        if (!last)
        {
            blocks.emplace_back();
            DS_LZ4_LOG(in_log, LogTrace, Support::LOG_TRACE, "DSLZ4FDcompress",
                       "%sCreated a new decompressed data buffer with %lli bytes free space for storing the next "
                       "block of decompressed data.",
                       in_prefix.c_str(), static_cast<long long>(DS_LZ4_DECOMPRESSED_BLOCK_SIZE));
        }
    }
    DS_LZ4_LOG(in_log, LogTrace, Support::LOG_TRACE, "DSLZ4FDcompress", "%sAll compressed data has been decompressed.",
               in_prefix.c_str());
    std::string joined;
    joined.reserve(total);
    for (const Block& block : blocks)
    {
        joined.append(reinterpret_cast<const char*>(block.m_bytes.get()), block.m_used);
    }
    io_buffer.swap(joined);
}

} // namespace DriverSupport
} // namespace Tavro
