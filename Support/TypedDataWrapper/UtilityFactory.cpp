// The default creators; the first of them anchors the class's virtual table
// in this file.
#include "Support/UtilityFactory.h"

#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Tavro {
namespace Support {

// Each creator makes a new object on every call and keeps no copy, so two calls give two
// independent objects.
AutoPtr<SqlConverterFactory> UtilityFactory::CreateSqlConverterFactory()
{
    return AutoPtr<SqlConverterFactory>(new SqlConverterFactory());
}

AutoPtr<SqlDataFactory> UtilityFactory::CreateSqlDataFactory()
{
    return AutoPtr<SqlDataFactory>(new SqlDataFactory());
}

// The object is handed to the AutoPtr in the same expression that creates it, so no raw pointer is
// left for the caller to delete.
AutoPtr<SqlDataTypeUtilities> UtilityFactory::CreateSqlDataTypeUtilities()
{
    return AutoPtr<SqlDataTypeUtilities>(new SqlDataTypeUtilities());
}

AutoPtr<SqlTypeMetadataFactory> UtilityFactory::CreateSqlTypeMetadataFactory()
{
    return AutoPtr<SqlTypeMetadataFactory>(new SqlTypeMetadataFactory());
}

AutoPtr<SqlCDataTypeUtilities> UtilityFactory::CreateSqlCDataTypeUtilities()
{
    return AutoPtr<SqlCDataTypeUtilities>(new SqlCDataTypeUtilities());
}

// Creates the metadata factory for C types; the SQL counterpart above is a separate class, and
// neither creator calls the other or depends on the order of calls.
AutoPtr<SqlCTypeMetadataFactory> UtilityFactory::CreateSqlCTypeMetadataFactory()
{
    return AutoPtr<SqlCTypeMetadataFactory>(new SqlCTypeMetadataFactory());
}

} // namespace Support
} // namespace Tavro
