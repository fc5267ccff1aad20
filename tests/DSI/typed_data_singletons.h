// The process-wide typed-data factories that start-up installs, for test
// programs that do not run the start-up.
#pragma once

#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace FerrowTest {

// Installs the factories (wide text in UTF-16LE, narrow in UTF-8) and
// removes them again.
struct TypedDataSingletons
{
    TypedDataSingletons()
    {
        using namespace Tavro::Support;
        SingletonWrapperT<SqlDataTypeUtilities>::SetInstance(new SqlDataTypeUtilities());
        SqlTypeMetadataFactory* types = new SqlTypeMetadataFactory();
        types->SetSqlDataTypeUtilities(SingletonWrapperT<SqlDataTypeUtilities>::GetInstance());
        types->SetCharEncoding(ENC_UTF_8);
        types->SetWCharEncoding(ENC_UTF_16LE);
        SingletonWrapperT<SqlTypeMetadataFactory>::SetInstance(types);
        SingletonWrapperT<SqlDataFactory>::SetInstance(new SqlDataFactory());
    }

    ~TypedDataSingletons()
    {
        using namespace Tavro::Support;
        SingletonWrapperT<SqlDataFactory>::DeleteInstance();
        SingletonWrapperT<SqlTypeMetadataFactory>::DeleteInstance();
        SingletonWrapperT<SqlDataTypeUtilities>::DeleteInstance();
    }

    TypedDataSingletons(const TypedDataSingletons&) = delete;
    TypedDataSingletons& operator=(const TypedDataSingletons&) = delete;
};

} // namespace FerrowTest
