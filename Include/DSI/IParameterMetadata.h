#pragma once

#include "DSI/DSIColumnTypes.h"
#include "DSI/DSIParameterType.h"
#include "Support/EncodingInfo.h"
#include "Support/tavro_wstring.h"

#include <cstdint>

namespace Tavro {
namespace Support {
class SqlTypeMetadata;
} // namespace Support

namespace DSI {

// What the driver may read of one parameter's description: the ODBC layer
// answers from the parameter's implementation descriptor record.
class IParameterMetadata
{
public:
    virtual ~IParameterMetadata();

    virtual int32_t GetIntervalPrecision() = 0;
    virtual uint32_t GetLength() = 0;
    virtual Support::tavro_wstring GetName() = 0;
    virtual int32_t GetNumPrecRadix() = 0;
    virtual DSIParameterType GetParameterType() = 0;
    virtual int16_t GetPrecision() = 0;
    virtual int16_t GetScale() = 0;
    virtual Support::EncodingType GetEncoding() = 0;
    virtual int16_t GetSqlType() = 0;
    virtual DSINullable IsNullable() = 0;
    virtual bool IsUnsigned() = 0;
    // Counted from 1.
    virtual uint16_t GetParameterNumber() = 0;
    virtual bool IsCaseSensitive() = 0;
    virtual bool IsUnnamed() = 0;
    // Stays owned by the parameter.
    virtual Support::SqlTypeMetadata* GetMetadata() const = 0;
    // Whether a procedure's parameter has a default value that a call may
    // ask for; a description that does not say has none.
    virtual bool HasDefaultValue() { return false; }
};

} // namespace DSI
} // namespace Tavro
