/*
 * Turns a column type into its display name and into the byte width of one value; both are plain
 * switches without state.
 */
#include "ArrowIPC/ArrowArrays.h"

namespace Tavro {
namespace ArrowIPC {

const char* ArrowTypeName(ArrowType in_type)
{
    switch (in_type)
    {
    case ArrowType::BOOLEAN:
        return "bool";
    case ArrowType::INT8:
        return "int8";
    case ArrowType::INT16:
        return "int16";
    case ArrowType::INT32:
        return "int32";
    case ArrowType::INT64:
        return "int64";
    case ArrowType::FLOAT32:
        return "float";
    case ArrowType::FLOAT64:
        return "double";
    case ArrowType::UTF8:
        return "utf8";
    case ArrowType::BINARY:
        return "binary";
    case ArrowType::DATE32:
        return "date32[day]";
    case ArrowType::TIME64_MICRO:
        return "time64[us]";
    }
    // Reached by a value outside the cases above, such as a number cast to ArrowType.
    return "unknown";
}

size_t ArrowFixedWidth(ArrowType in_type)
{
    switch (in_type)
    {
    case ArrowType::INT8:
        return 1;
    case ArrowType::INT16:
        return 2;
    case ArrowType::INT32:
    case ArrowType::FLOAT32:
    case ArrowType::DATE32:
        return 4;
    case ArrowType::INT64:
    case ArrowType::FLOAT64:
    case ArrowType::TIME64_MICRO:
        return 8;
    // BOOLEAN, UTF8 and BINARY land here: 0 means no whole-byte width, and DecodeArray then sizes
    // boolean values as a bitmap.
    default:
        return 0;
    }
}

} // namespace ArrowIPC
} // namespace Tavro
