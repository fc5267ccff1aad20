// S2: prepared; the prepare reported no result columns.
#pragma once

#include "ODBC/StatementStatePrepared.h"

namespace Tavro {
namespace ODBC {

class StatementState2 : public StatementStatePrepared
{
public:
    explicit StatementState2(Statement* in_statement);

    TransitionResult SQLColAttributeW(uint16_t in_column, uint16_t in_field, void* out_characterAttribute,
                                      int16_t in_bufferLength, int16_t* out_stringLength,
                                      int64_t* out_numericAttribute) override;
    void SQLDescribeColW(uint16_t in_column, void* out_name, int16_t in_bufferLength, int16_t* out_nameLength,
                         int16_t* out_dataType, uint64_t* out_columnSize, int16_t* out_decimalDigits,
                         int16_t* out_nullable) override;
    TransitionResult SQLExecute() override;
};

} // namespace ODBC
} // namespace Tavro
