// One of the typed data model's utilities; the utility factory creates the
// default instance. Declared here with what the support layer uses; the
// typed data model defines it.
#pragma once

namespace Tavro
{
namespace Support
{

class SqlConverterFactory
{
public:
    /// The default instance; fails only when memory runs out.
    SqlConverterFactory();
    virtual ~SqlConverterFactory();
};

} // namespace Support
} // namespace Tavro
