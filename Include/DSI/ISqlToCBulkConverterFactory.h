// Makes the converters that turn whole column segments of a result into an
// application's bound buffers at once. Each connection owns one.
#pragma once

namespace Tavro {
namespace DSI {

class ISqlToCBulkConverterFactory
{
public:
    virtual ~ISqlToCBulkConverterFactory() = default;
};

} // namespace DSI
} // namespace Tavro
