// The columns of the statements the SQL engine translates, as the server
// names their types: a VARCHAR column carries user data type 1, and every
// column's type name is the server's.
#pragma once

#include "SQLEngine/DSIExtColumnFactory.h"

namespace Tavro {
namespace Drune {

class DruneColumnFactory : public SQLEngine::DSIExtColumnFactory
{
public:
    using SQLEngine::DSIExtColumnFactory::DSIExtColumnFactory;

    Support::AutoPtr<DSI::DSIResultSetColumn>
    CreateColumn(const Support::tavro_wstring& in_catalog, const Support::tavro_wstring& in_schema,
                 const Support::tavro_wstring& in_table, const Support::tavro_wstring& in_column,
                 const Support::tavro_wstring& in_typeName,
                 const std::vector<Support::tavro_wstring>& in_typeParameters, DSI::DSINullable in_nullable) override;
};

} // namespace Drune
} // namespace Tavro
