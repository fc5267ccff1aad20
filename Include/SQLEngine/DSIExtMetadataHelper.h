#pragma once

#include "Support/tavro_wstring.h"

namespace Tavro {
namespace SQLEngine {

// One object of the driver: a null name means the driver has no such level.
struct _Identifier
{
    Support::tavro_wstring m_catalog;
    Support::tavro_wstring m_schema;
    Support::tavro_wstring m_name;
};

// The walk over a driver's procedures and tables that the engine's default
// catalog sources use.
class DSIExtMetadataHelper
{
public:
    virtual ~DSIExtMetadataHelper() = default;

    // Fill the record with the next object and answer true, or answer false
    // when none is left.
    virtual bool GetNextProcedure(_Identifier& out_identifier) = 0;
    virtual bool GetNextTable(_Identifier& out_identifier) = 0;
};

} // namespace SQLEngine
} // namespace Tavro
