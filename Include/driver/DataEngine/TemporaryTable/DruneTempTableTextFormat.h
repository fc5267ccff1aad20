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

// Appends the escaped bytes; allocates only when io_out must grow.
void AppendDataFileText(std::string& io_out, const char* in_data, size_t in_length);

} // namespace Drune
} // namespace Tavro
