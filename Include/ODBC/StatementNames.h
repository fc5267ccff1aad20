// The names the statement writes in its trace and log lines for statement
// attributes and for column attribute (descriptor field) identifiers.
#pragma once

#include <cstdint>

namespace Tavro {
namespace ODBC {

namespace StatementNames {

/// The constant's name, or "Unknown Attribute".
const char* StmtAttrName(int32_t in_attribute);

/// The constant's name, or "Unknown FieldIdentifier".
const char* ColAttrName(int32_t in_fieldIdentifier);

} // namespace StatementNames

} // namespace ODBC
} // namespace Tavro
