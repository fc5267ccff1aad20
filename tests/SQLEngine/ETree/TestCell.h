// One scripted cell of the execution-tree fixtures: a value as bytes, NULL,
// or a failure raised when it is read.
#pragma once

#include "SQLEngine/ETDataRequest.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace ETreeTesting {

struct TestCell
{
    enum Kind
    {
        VALUE,
        NULL_VALUE,
        FAILURE,
        // A producer that writes nothing, as one of an empty value may.
        UNTOUCHED
    };

    static TestCell Int32(int32_t in_value)
    {
        TestCell cell{VALUE, std::vector<unsigned char>(sizeof(in_value))};
        std::memcpy(cell.m_bytes.data(), &in_value, sizeof(in_value));
        return cell;
    }
    // The bytes of a fixed-size value, as its holder stores it.
    template <class T>
    static TestCell Of(const T& in_value)
    {
        TestCell cell{VALUE, std::vector<unsigned char>(sizeof(T))};
        std::memcpy(cell.m_bytes.data(), static_cast<const void*>(&in_value), sizeof(T));
        return cell;
    }
    static TestCell Text(const std::string& in_text)
    {
        return TestCell{VALUE, std::vector<unsigned char>(in_text.begin(), in_text.end())};
    }
    static TestCell Null() { return TestCell{NULL_VALUE, {}}; }
    static TestCell Failure() { return TestCell{FAILURE, {}}; }
    static TestCell Untouched() { return TestCell{UNTOUCHED, {}}; }

    Kind m_kind;
    std::vector<unsigned char> m_bytes;
};

// Writes the cell into the request as a producer does: NULL by the flag alone,
// a fixed-size value into the holder's buffer, character and binary values
// from the request's offset up to its maximum size. A failure raises the
// engine's division-by-zero error; an untouched cell leaves the holder as it
// is. True while more of the value remains.
bool Deliver(const TestCell& in_cell, Tavro::SQLEngine::ETDataRequest& io_request);

} // namespace ETreeTesting
