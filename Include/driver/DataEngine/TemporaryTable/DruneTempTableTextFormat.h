// The text form of a temporary table's data-file cell, as the table's
// "ROW FORMAT DELIMITED ... ESCAPED BY '\\'" reads it back: a backslash
// doubles, a field delimiter (tab) is preceded by a backslash, a line feed
// and a carriage return become "\n" and "\r", and NULL is "\N". Without the
// escapes a tab would shift the row's columns, a line feed would split the
// row, and a STRING value "NULL" could not be told from NULL.
#pragma once

#include <cstddef>
#include <string>

namespace Tavro {
namespace Drune {

// The NULL marker of a data file.
inline constexpr char DATA_FILE_NULL_TEXT[] = "\\N";

// Appends the text of a REAL or DOUBLE cell that the server's text reader
// takes back as the same binary value: the shortest round-trip text, or
// "NaN", "Infinity" and "-Infinity".
void AppendDataFileFloatingPoint(std::string& io_out, double in_value);
void AppendDataFileFloatingPoint(std::string& io_out, float in_value);

// Whether the bytes hold one the format escapes.
bool HoldsEscapedByte(const char* in_data, size_t in_length);
// Appends the bytes escaped, for bytes that hold one to escape.
void AppendEscapedDataFileText(std::string& io_out, const char* in_data, size_t in_length);

// Appends the escaped bytes; allocates only when io_out must grow. Inline:
// it runs once per cell, and most cells go in one piece.
inline void AppendDataFileText(std::string& io_out, const char* in_data, size_t in_length)
{
    if (HoldsEscapedByte(in_data, in_length))
    {
        AppendEscapedDataFileText(io_out, in_data, in_length);
        return;
    }
    io_out.append(in_data, in_length);
}

} // namespace Drune
} // namespace Tavro
