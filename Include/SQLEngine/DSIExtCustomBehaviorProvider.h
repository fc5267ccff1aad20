#pragma once

#include "Support/AutoPtr.h"

namespace Tavro {
namespace SQLEngine {

class DSIExtSqlDataEngine;
class ICellComparatorFactory;
class ICoercionHandler;
class IColumnFactory;
class IFunctorFactory;
class IPivotColumnGenerator;
class ISupportedConversions;

// Holds the behaviours of the engine that a driver can replace: coercion of
// mixed types, cell comparison, functors, the columns of created tables, the
// names of pivot columns and the supported conversions. The data-engine
// context initialises it once; a driver overrides an Initialize... operation
// to install its own object, and each default installs the engine's own,
// which declines every decision.
class DSIExtCustomBehaviorProvider
{
public:
    DSIExtCustomBehaviorProvider();
    virtual ~DSIExtCustomBehaviorProvider();

    DSIExtCustomBehaviorProvider(const DSIExtCustomBehaviorProvider&) = delete;
    DSIExtCustomBehaviorProvider& operator=(const DSIExtCustomBehaviorProvider&) = delete;

    // Each installs its object, deleting the one installed before.
    virtual void InitializeCellComparatorFactory();
    virtual void InitializeCoercionHandler();
    virtual void InitializePivotColumnGenerator();
    virtual void InitializeColumnFactory(DSIExtSqlDataEngine* in_dataEngine);
    virtual void InitializeFunctorFactory();
    virtual void InitializeSupportedConversions();

    // The installed object, still owned here; asking before its Initialize...
    // ran is an internal fault (SEInvalidOperationException).
    ICoercionHandler* GetCoercionHandler() const;
    ICellComparatorFactory* GetCellComparatorFactory() const;
    IFunctorFactory* GetFunctorFactory() const;
    IColumnFactory* GetColumnFactory() const;
    IPivotColumnGenerator* GetPivotColumnGenerator() const;
    ISupportedConversions* GetSupportedConversions() const;

protected:
    Support::AutoPtr<ICoercionHandler> m_coercionHandler;
    Support::AutoPtr<ICellComparatorFactory> m_cellComparatorFactory;
    Support::AutoPtr<IFunctorFactory> m_functorFactory;
    Support::AutoPtr<IColumnFactory> m_columnFactory;
    Support::AutoPtr<IPivotColumnGenerator> m_pivotColumnGenerator;
    Support::AutoPtr<ISupportedConversions> m_supportedConversions;
};

} // namespace SQLEngine
} // namespace Tavro
