#include "SQLEngine/DSIExtCustomBehaviorProvider.h"

#include "SQLEngine/DSIExtCellComparatorFactory.h"
#include "SQLEngine/DSIExtCoercionHandler.h"
#include "SQLEngine/DSIExtColumnFactory.h"
#include "SQLEngine/DSIExtFunctorFactory.h"
#include "SQLEngine/DSIExtPivotColumnGenerator.h"
#include "SQLEngine/DSIExtSupportedConversions.h"
#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

namespace {

template <class T>
T* Installed(const Support::AutoPtr<T>& in_object, const char* in_getter)
{
    if (in_object.IsNull())
    {
        SETHROW_INVALID_OPR(in_getter);
    }
    return in_object.Get();
}

} // namespace

DSIExtCustomBehaviorProvider::DSIExtCustomBehaviorProvider() = default;

DSIExtCustomBehaviorProvider::~DSIExtCustomBehaviorProvider() = default;

void DSIExtCustomBehaviorProvider::InitializeCellComparatorFactory()
{
    m_cellComparatorFactory.Attach(new DSIExtCellComparatorFactory());
}

void DSIExtCustomBehaviorProvider::InitializeCoercionHandler()
{
    m_coercionHandler.Attach(new DSIExtCoercionHandler());
}

void DSIExtCustomBehaviorProvider::InitializePivotColumnGenerator()
{
    m_pivotColumnGenerator.Attach(new DSIExtPivotColumnGenerator());
}

void DSIExtCustomBehaviorProvider::InitializeColumnFactory(DSIExtSqlDataEngine* in_dataEngine)
{
    m_columnFactory.Attach(new DSIExtColumnFactory(in_dataEngine));
}

void DSIExtCustomBehaviorProvider::InitializeFunctorFactory()
{
    m_functorFactory.Attach(new DSIExtFunctorFactory());
}

void DSIExtCustomBehaviorProvider::InitializeSupportedConversions()
{
    m_supportedConversions.Attach(new DSIExtSupportedConversions());
}

ICoercionHandler* DSIExtCustomBehaviorProvider::GetCoercionHandler() const
{
    return Installed(m_coercionHandler, "GetCoercionHandler");
}

ICellComparatorFactory* DSIExtCustomBehaviorProvider::GetCellComparatorFactory() const
{
    return Installed(m_cellComparatorFactory, "GetCellComparatorFactory");
}

IFunctorFactory* DSIExtCustomBehaviorProvider::GetFunctorFactory() const
{
    return Installed(m_functorFactory, "GetFunctorFactory");
}

IColumnFactory* DSIExtCustomBehaviorProvider::GetColumnFactory() const
{
    return Installed(m_columnFactory, "GetColumnFactory");
}

IPivotColumnGenerator* DSIExtCustomBehaviorProvider::GetPivotColumnGenerator() const
{
    return Installed(m_pivotColumnGenerator, "GetPivotColumnGenerator");
}

ISupportedConversions* DSIExtCustomBehaviorProvider::GetSupportedConversions() const
{
    return Installed(m_supportedConversions, "GetSupportedConversions");
}

} // namespace SQLEngine
} // namespace Tavro
