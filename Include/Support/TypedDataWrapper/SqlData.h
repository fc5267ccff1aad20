// One SQL value. The support layer only reads it. Declared here with the
// readers the support layer uses; the typed data model defines it.
#ifndef FERROW_SUPPORT_TYPEDDATAWRAPPER_SQLDATA_H
#define FERROW_SUPPORT_TYPEDDATAWRAPPER_SQLDATA_H

#include <cstdint>

namespace Tavro
{
namespace Support
{

class SqlTypeMetadata;

class SqlData
{
public:
    virtual ~SqlData();

    /// The value's bytes.
    virtual void* GetBuffer() = 0;
    /// The value's length in bytes.
    uint32_t GetLength() const;
    /// Whether the value is SQL NULL.
    bool IsNull() const;
    /// The value's type; it outlives the holder.
    SqlTypeMetadata* GetMetadata() const;
};

} // namespace Support
} // namespace Tavro

#endif
