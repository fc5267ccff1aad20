// The utility factory's default creators, and the process-wide instances that
// start-up installs from them working together.
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlCDataPool.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/UtilityFactory.h"

#include <gtest/gtest.h>
#include <sqlext.h>

using namespace Tavro::Support;

namespace {

// Counts the creations it takes over, as a driver's factory would.
class CountingUtilityFactory : public UtilityFactory
{
public:
    int m_created = 0;

    // Counts, then delegates to the base version. The qualified name is essential: a plain call
    // would come back to this override and recurse without end.
    AutoPtr<SqlDataTypeUtilities> CreateSqlDataTypeUtilities() override
    {
        ++m_created;
        return UtilityFactory::CreateSqlDataTypeUtilities();
    }

    // Lets a test see from outside whether the factory was given a connection; one built with the
    // default constructor has none.
    bool HasConnection() const { return nullptr != GetAssociatedConnection(); }
};

} // namespace

TEST(UtilityFactoryTest, EachCreatorMakesANewDefaultObject)
{
    UtilityFactory factory;
    AutoPtr<SqlConverterFactory> converters = factory.CreateSqlConverterFactory();
    AutoPtr<SqlDataFactory> values = factory.CreateSqlDataFactory();
    AutoPtr<SqlDataTypeUtilities> sqlUtilities = factory.CreateSqlDataTypeUtilities();
    AutoPtr<SqlTypeMetadataFactory> sqlMetadata = factory.CreateSqlTypeMetadataFactory();
    AutoPtr<SqlCDataTypeUtilities> cUtilities = factory.CreateSqlCDataTypeUtilities();
    AutoPtr<SqlCTypeMetadataFactory> cMetadata = factory.CreateSqlCTypeMetadataFactory();
    EXPECT_FALSE(converters.IsNull());
    EXPECT_FALSE(values.IsNull());
    EXPECT_FALSE(sqlUtilities.IsNull());
    EXPECT_FALSE(sqlMetadata.IsNull());
    EXPECT_FALSE(cUtilities.IsNull());
    EXPECT_FALSE(cMetadata.IsNull());
    // The temporary lives until the end of the full expression, so both objects exist at once and
    // equal addresses could only mean that the creator had handed out a shared object.
    EXPECT_NE(sqlUtilities.Get(), factory.CreateSqlDataTypeUtilities().Get());
    // Defaults: no utilities of their own, so the process-wide ones apply.
    EXPECT_EQ(nullptr, sqlMetadata->GetSqlDataTypeUtilities());
    EXPECT_EQ(nullptr, cMetadata->GetSqlCDataTypeUtilities());
}

TEST(UtilityFactoryTest, ADerivedFactoryTakesOverACreator)
{
    CountingUtilityFactory factory;
    EXPECT_FALSE(factory.HasConnection());
    // The call goes through the base type, as library code would make it. The count reaches 1 only
    // if the creator is virtual and the override is chosen.
    UtilityFactory& base = factory;
    AutoPtr<SqlDataTypeUtilities> utilities = base.CreateSqlDataTypeUtilities();
    EXPECT_FALSE(utilities.IsNull());
    EXPECT_EQ(1, factory.m_created);
}

TEST(UtilityFactoryTest, ProcessWideInstancesWorkTogether)
{
    UtilityFactory factory;
    AutoPtr<SqlDataTypeUtilities> sqlUtilities = factory.CreateSqlDataTypeUtilities();
    AutoPtr<SqlCDataTypeUtilities> cUtilities = factory.CreateSqlCDataTypeUtilities();
    AutoPtr<SqlTypeMetadataFactory> sqlMetadata = factory.CreateSqlTypeMetadataFactory();
    AutoPtr<SqlCTypeMetadataFactory> cMetadata = factory.CreateSqlCTypeMetadataFactory();
    // The metadata factories carry no utilities of their own and fall back on the process-wide
    // ones, so all four instances are installed before the first lookup. Nothing here takes them
    // out again, so they remain in place for tests that run later in the same process.
    SingletonWrapperT<SqlDataTypeUtilities>::SetInstance(sqlUtilities);
    SingletonWrapperT<SqlCDataTypeUtilities>::SetInstance(cUtilities);
    SingletonWrapperT<SqlTypeMetadataFactory>::SetInstance(sqlMetadata);
    SingletonWrapperT<SqlCTypeMetadataFactory>::SetInstance(cMetadata);

    // Resolving this type code runs through two instances: the installed metadata factory, and the
    // installed utilities it falls back on.
    AutoPtr<SqlTypeMetadata> metadata =
        SingletonWrapperT<SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(SQL_INTERVAL_DAY_TO_SECOND);
    EXPECT_EQ(TDW_SQL_INTERVAL_DAY_TO_SECOND, metadata->GetTDWType());
    EXPECT_EQ(18u, metadata->GetColumnSize(uint32_t{0}));

    // The pool is handed neither a factory nor utilities, so its lookup depends on the C-type
    // instances installed above.
    SqlCDataPool pool;
    EXPECT_EQ(TDW_C_INTERVAL_DAY_TO_SECOND, pool.Get(SQL_C_INTERVAL_DAY_TO_SECOND)->GetMetadata()->GetTDWType());
}
