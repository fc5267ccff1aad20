#pragma once

#include "DSI/DSIColumnTypes.h"
#include "Support/AutoPtr.h"
#include "Support/tavro_wstring.h"

#include <vector>

namespace Tavro {
namespace DSI {
class DSIResultSetColumn;
} // namespace DSI
namespace Support {
class SqlTypeMetadata;
} // namespace Support

namespace SQLEngine {

class DSIExtSqlDataEngine;

// Turns one column definition of CREATE TABLE into a column with full type
// metadata.
class IColumnFactory
{
public:
    virtual ~IColumnFactory() = default;

    // A new column owned by the caller.
    virtual Support::AutoPtr<DSI::DSIResultSetColumn>
    CreateColumn(const Support::tavro_wstring& in_catalog, const Support::tavro_wstring& in_schema,
                 const Support::tavro_wstring& in_table, const Support::tavro_wstring& in_column,
                 const Support::tavro_wstring& in_typeName,
                 const std::vector<Support::tavro_wstring>& in_typeParameters, DSI::DSINullable in_nullable) = 0;
    // The driver's own column for the definition, or none.
    virtual Support::AutoPtr<DSI::DSIResultSetColumn>
    CreateCustomColumn(const Support::tavro_wstring& in_catalog, const Support::tavro_wstring& in_schema,
                       const Support::tavro_wstring& in_table, const Support::tavro_wstring& in_column,
                       const Support::tavro_wstring& in_typeName,
                       const std::vector<Support::tavro_wstring>& in_typeParameters, DSI::DSINullable in_nullable) = 0;
};

// The engine's factory: the type name resolves through the data-engine
// context's type names, and the type parameters (length, precision, scale,
// interval precisions) are checked against the kind of the type.
class DSIExtColumnFactory : public IColumnFactory
{
public:
    // The engine is not owned; its context must exist when columns are made.
    explicit DSIExtColumnFactory(DSIExtSqlDataEngine* in_dataEngine);

    Support::AutoPtr<DSI::DSIResultSetColumn>
    CreateColumn(const Support::tavro_wstring& in_catalog, const Support::tavro_wstring& in_schema,
                 const Support::tavro_wstring& in_table, const Support::tavro_wstring& in_column,
                 const Support::tavro_wstring& in_typeName,
                 const std::vector<Support::tavro_wstring>& in_typeParameters, DSI::DSINullable in_nullable) override;
    // None.
    Support::AutoPtr<DSI::DSIResultSetColumn>
    CreateCustomColumn(const Support::tavro_wstring& in_catalog, const Support::tavro_wstring& in_schema,
                       const Support::tavro_wstring& in_table, const Support::tavro_wstring& in_column,
                       const Support::tavro_wstring& in_typeName,
                       const std::vector<Support::tavro_wstring>& in_typeParameters,
                       DSI::DSINullable in_nullable) override;

protected:
    DSIExtSqlDataEngine* m_dataEngine;

private:
    // Applies the type parameters to the type (and the declared size).
    static void ApplyTypeParameters(const Support::tavro_wstring& in_typeName,
                                    const std::vector<Support::tavro_wstring>& in_typeParameters,
                                    Support::SqlTypeMetadata& io_type, uint32_t& io_declaredSize);
};

} // namespace SQLEngine
} // namespace Tavro
