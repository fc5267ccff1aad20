// The statement text an application hands over with an explicit length is
// taken whole or not at all: a NUL inside that length would end the text
// for every later reader, and a statement cut short can do more than the
// application wrote (a DELETE losing its WHERE clause). NULs that only end
// the stated length (Qt counts the terminator in it) carry no such risk:
// they end the text.
#pragma once

#include <cstdint>

namespace Tavro {
namespace ODBC {

/// The length of the wide text (code units of the driver manager's
/// encoding) without the NULs that end its in_length code units. Raises
/// 42000 "NulInStatementText" naming the 1-based character of the first NUL
/// when other text follows it within in_length. SQL_NTS and other
/// non-positive lengths, and a null text, are answered unchanged: they are
/// left to the caller's own checks.
int32_t StatementTextLength(const void* in_wideText, int32_t in_length);

/// The 1-based character of the first zero code unit among in_length code
/// units of in_codeUnitBytes bytes each (2: UTF-16, surrogate pairs one
/// character; 4: UTF-32); 0 when there is none.
int64_t FindNulCharacter(const void* in_wideText, int32_t in_length, int16_t in_codeUnitBytes);

} // namespace ODBC
} // namespace Tavro
