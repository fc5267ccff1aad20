// Result columns of the test driver, described one by one: an SQL type with
// the sizes a test needs, and a name (none makes the column unnamed). Their
// type metadata comes from the connection's factory, so they carry the
// connection's encodings, as a real driver's columns do.
#pragma once

#include "DSI/DSIColumnTypes.h"
#include "DSI/DSIResultSetColumns.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tavro {
namespace DSI {
class IConnection;
} // namespace DSI
} // namespace Tavro

namespace FerrowTest {

struct TestColumnSpec
{
    int16_t m_sqlType;
    // Character or binary length, or an interval's leading precision; 0
    // keeps the type's default.
    uint32_t m_length = 0;
    // -1 keeps the type's default: fractional seconds, decimal digits
    // (SQL_NO_TOTAL for a precision the driver does not know).
    int16_t m_precision = -1;
    int16_t m_scale = -1;
    // Empty: the column is unnamed.
    std::string m_name = "c";
    Tavro::DSI::DSINullable m_nullable = Tavro::DSI::DSI_NULLABLE;
};

class TestColumns : public Tavro::DSI::DSIResultSetColumns
{
public:
    TestColumns(Tavro::DSI::IConnection& in_connection, const std::vector<TestColumnSpec>& in_columns);

    /// One column of every standard SQL type, named after its type code.
    static std::vector<TestColumnSpec> EverySqlType();
};

} // namespace FerrowTest
