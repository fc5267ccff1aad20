// The server's name of a type that SQL text names another way: the server's
// own synonyms (LONG, SHORT, BYTE, REAL, DEC, NUMERIC) and ODBC's and SQL-92's
// names (INTEGER, DOUBLE PRECISION, CHARACTER VARYING, ...), wherever a type
// stands (CAST, CREATE TABLE).
#pragma once

#include "Support/tavro_wstring.h"

namespace Tavro {
namespace Drune {

// The server's name for the written one (letter case ignored); the written
// name itself when it is no synonym.
Support::tavro_wstring DruneServerTypeName(const Support::tavro_wstring& in_written);

} // namespace Drune
} // namespace Tavro
