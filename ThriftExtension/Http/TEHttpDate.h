// The date form of HTTP with English names from fixed tables, whatever the
// process's LC_TIME says: written for request signatures, read from
// Retry-After headers.
#pragma once

#include <cstdint>
#include <string>

namespace Tavro {
namespace ThriftExtension {

// "Sun, 06 Nov 1994 08:49:37 GMT" for the given seconds since the epoch.
std::string FormatHttpDate(int64_t in_epochSeconds);

// Reads the three forms HTTP recipients accept: "Sun, 06 Nov 1994 08:49:37
// GMT", "Sunday, 06-Nov-94 08:49:37 GMT" and "Sun Nov  6 08:49:37 1994".
// Surrounding blanks are allowed; anything else gives false.
bool ParseHttpDate(const std::string& in_text, int64_t& out_epochSeconds);

} // namespace ThriftExtension
} // namespace Tavro
