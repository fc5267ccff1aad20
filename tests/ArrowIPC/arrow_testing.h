// Streams written by an independent Arrow implementation (the apache-arrow
// npm package under Node.js) for the reader's tests: either written at test
// time into a temporary directory by the writer script the build copies
// beside its pinned packages ("FERROW_ARROW_WRITER" names the script), or
// the copies of its output committed with the tests ("FERROW_ARROW_STREAMS"
// names their directory), so that the reader is tested without Node.js too.
#pragma once

#include "ArrowIPC/ArrowArrays.h"
#include "ArrowIPC/ArrowMessage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "TempDirectory.h"

namespace ArrowTesting {

inline std::string ReadFile(const std::string& in_path)
{
    std::ifstream file(in_path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The streams by file name ("types.arrows", ...), written once per process.
inline const std::map<std::string, std::string>& WrittenStreams()
{
    static const std::map<std::string, std::string> streams = [] {
        std::map<std::string, std::string> result;
        const char* const names[] = {"types.arrows", "types_nulls.arrows", "types_legacy.arrows", "batches.arrows",
                                     "empty.arrows", "dictionary.arrows"};
        if (const char* committed = std::getenv("FERROW_ARROW_STREAMS"))
        {
            for (const char* name : names)
            {
                result[name] = ReadFile(std::string(committed) + "/" + name);
                EXPECT_FALSE(result[name].empty()) << "no committed stream " << name << " in " << committed;
            }
            return result;
        }
        const char* script = std::getenv("FERROW_ARROW_WRITER");
        if (nullptr == script)
        {
            ADD_FAILURE() << "neither FERROW_ARROW_STREAMS nor FERROW_ARROW_WRITER is set";
            return result;
        }
        FerrowTest::TempDirectory directory("arrow-streams-");
        const std::string command = "node '" + std::string(script) + "' '" + directory.Path() + "'";
        if (0 != std::system(command.c_str()))
        {
            ADD_FAILURE() << "the Arrow writer failed: " << command;
            return result;
        }
        for (const char* name : names)
        {
            result[name] = ReadFile(directory / name);
        }
        return result;
    }();
    return streams;
}

inline const std::string& Stream(const std::string& in_name)
{
    static const std::string none;
    const auto found = WrittenStreams().find(in_name);
    EXPECT_NE(WrittenStreams().end(), found) << in_name;
    return WrittenStreams().end() == found ? none : found->second;
}

inline const uint8_t* Bytes(const std::string& in_text)
{
    return reinterpret_cast<const uint8_t*>(in_text.data());
}

// The byte ranges [begin, end) of the messages of a stream, end marker
// included, as the reader sees them.
inline std::vector<std::pair<size_t, size_t>> MessageRanges(const std::string& in_stream)
{
    std::vector<std::pair<size_t, size_t>> ranges;
    size_t position = 0;
    while (position < in_stream.size())
    {
        Tavro::ArrowIPC::ArrowMessage message;
        const size_t begin = position;
        if (!Tavro::ArrowIPC::ReadArrowMessage(Bytes(in_stream), in_stream.size(), position, message).IsOK())
        {
            ADD_FAILURE() << "unreadable message at " << begin;
            break;
        }
        ranges.emplace_back(begin, position);
        if (Tavro::ArrowIPC::ArrowMessageKind::END_OF_STREAM == message.m_kind)
        {
            break;
        }
    }
    return ranges;
}

// Reads every value, offset and data byte of a batch, so that the sanitizers
// see any access outside the message; returns a checksum of them.
inline uint64_t TouchAll(const Tavro::ArrowIPC::ArrowRecordBatch& in_batch)
{
    using Tavro::ArrowIPC::ArrowType;
    uint64_t sum = 0;
    for (const Tavro::ArrowIPC::ArrowArray& array : in_batch.m_columns)
    {
        for (int64_t i = 0; i < array.m_length; ++i)
        {
            sum += array.IsValid(i) ? 1 : 0;
            if (ArrowType::BOOLEAN == array.m_type)
            {
                sum += array.BitAt(i) ? 1 : 0;
            }
            else if (Tavro::ArrowIPC::ArrowIsVariableWidth(array.m_type))
            {
                for (int32_t at = array.OffsetAt(i); at < array.OffsetAt(i + 1); ++at)
                {
                    sum += array.m_data[at];
                }
            }
            else
            {
                const size_t width = Tavro::ArrowIPC::ArrowFixedWidth(array.m_type);
                for (size_t b = 0; b < width; ++b)
                {
                    sum += array.m_values[static_cast<size_t>(i) * width + b];
                }
            }
        }
    }
    return sum;
}

} // namespace ArrowTesting
