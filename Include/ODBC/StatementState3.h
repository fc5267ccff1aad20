// S3: prepared; the prepare reported result columns.
#pragma once

#include "ODBC/StatementStatePrepared.h"

namespace Tavro {
namespace ODBC {

class StatementState3 : public StatementStatePrepared
{
public:
    explicit StatementState3(Statement* in_statement);

    TransitionResult SQLColAttributeW(uint16_t in_column, uint16_t in_field, void* out_characterAttribute,
                                      int16_t in_bufferLength, int16_t* out_stringLength,
                                      int64_t* out_numericAttribute) override;
    TransitionResult SQLExecute() override;
};

} // namespace ODBC
} // namespace Tavro
