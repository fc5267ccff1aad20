// The bulk converters of the test driver's connections, for a few pairs:
// INTEGER into SQL_C_SLONG, INTEGER into SQL_C_STINYINT (a value out of its
// range is an error of its row) and VARCHAR into SQL_C_CHAR (a value longer
// than the buffer is cut, terminated and reported truncated). Enough to drive
// the bulk path of the data-transfer layer with its warnings and errors.
#pragma once

#include "DSI/ISqlToCBulkConverterFactory.h"

namespace FerrowTest {

class TestBulkConverterFactory : public Tavro::DSI::ISqlToCBulkConverterFactory
{
public:
    Tavro::Support::AutoPtr<Tavro::Support::ISqlToCBulkConverter> Create(
        const Tavro::Support::SqlTypeMetadata& in_sqlMetadata,
        const Tavro::Support::SqlCTypeMetadata& in_cMetadata,
        Tavro::Support::IWarningListener& in_listener) const override;
};

} // namespace FerrowTest
