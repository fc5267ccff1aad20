// Values and columns of the schema-rowset adapters. Not a public header.
#pragma once

#include "Support/AutoPtr.h"

#include <cstddef>
#include <cstdint>

namespace Tavro {
namespace Support {
class SqlData;
} // namespace Support

namespace DSI {

class IColumn;
class IColumns;

namespace SchemaValues {

// A read-only, unsearchable column of the type, named and labelled in_name.
Support::AutoPtr<IColumn> MakeColumn(const wchar_t* in_name, int16_t in_sqlType, bool in_isUnsigned,
                                     int16_t in_nullable);

// A holder for values of the column at the position.
Support::AutoPtr<Support::SqlData> MakeHolder(IColumns& in_columns, uint16_t in_position);

// The integer a fixed-size holder of 1, 2, 4 or 8 bytes holds.
int64_t IntegerOf(Support::SqlData& in_value);

// Text: exactly "YES". Any other value (a bit): not zero.
bool IsYes(Support::SqlData& in_value);

uint16_t OleDbTypeCode(int64_t in_sqlType, bool in_isSigned);

// Not-NULL values of fixed size.
void PutBytes(Support::SqlData& io_data, const void* in_bytes, uint32_t in_length);
void PutByte(Support::SqlData& io_data, uint8_t in_value);
void PutUInt16(Support::SqlData& io_data, uint16_t in_value);

} // namespace SchemaValues
} // namespace DSI
} // namespace Tavro
