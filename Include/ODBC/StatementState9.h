// S9: data at execution; SQLPutData expected for the parameter just named.
#pragma once

#include "ODBC/StatementStateNeedData.h"

namespace Tavro {
namespace ODBC {

class StatementState9 : public StatementStateNeedData
{
public:
    StatementState9(Statement* in_statement, NeedDataSource in_source);

    void SQLGetStmtAttrW(int32_t in_attribute, void* out_value, int32_t in_bufferLength,
                         int32_t* out_stringLength) override;
    TransitionResult SQLParamData(void** out_value) override;
    TransitionResult SQLPutData(void* in_data, int64_t in_length) override;
};

} // namespace ODBC
} // namespace Tavro
