// Makes the filters that decide, row by row, which rows of a metadata source
// belong in a catalog function's result. Each connection owns one.
#pragma once

namespace Tavro {
namespace DSI {

class IMetadataFilterFactory
{
public:
    virtual ~IMetadataFilterFactory() = default;
};

} // namespace DSI
} // namespace Tavro
