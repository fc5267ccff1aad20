// The engine's default comparator and functor factories, which leave every
// decision to the engine.
#include "SQLEngine/DSIExtCellComparatorFactory.h"
#include "SQLEngine/DSIExtFunctorFactory.h"
#include "SQLEngine/DSIExtPassdownInformation.h"

namespace Tavro {
namespace SQLEngine {

using Support::AutoPtr;
using Support::SqlTypeMetadata;

// The empty pointer, not an exception, is how this factory declines, so a caller has to test the
// result before using it.
AutoPtr<ICellComparator> DSIExtCellComparatorFactory::MakeNewCellComparator(SqlTypeMetadata*)
{
    return AutoPtr<ICellComparator>();
}

// Declines for every operator and type; the arguments are not looked at.
AutoPtr<DSIExtBinaryFunctor> DSIExtFunctorFactory::CreateBinaryArithmeticFunctor(SEArithmeticExprType, SqlTypeMetadata*)
{
    return AutoPtr<DSIExtBinaryFunctor>();
}

AutoPtr<DSIExtBinaryBooleanFunctor> DSIExtFunctorFactory::CreateComparisonFunctor(SEComparisonType, SqlTypeMetadata*,
                                                                                  const DSI::DSIColumnMetadata&)
{
    return AutoPtr<DSIExtBinaryBooleanFunctor>();
}

// Declines in the same way, with an empty pointer.
AutoPtr<DSIExtUnaryFunctor> DSIExtFunctorFactory::CreateNegationFunctor(SqlTypeMetadata*)
{
    return AutoPtr<DSIExtUnaryFunctor>();
}

// Unlike the factories, the default here is a yes: the expression is accepted without being
// inspected.
bool DSIExtPassdownInformation::CanHandlePassdown(AEBooleanExpr*)
{
    return true;
}

// Accepts every relational expression too, whatever its kind.
bool DSIExtPassdownInformation::CanHandlePassdown(AERelationalExpr*)
{
    return true;
}

} // namespace SQLEngine
} // namespace Tavro
