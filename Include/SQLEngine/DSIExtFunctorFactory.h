#pragma once

#include "SQLEngine/ETree/ETBoolean.h"
#include "Support/AutoPtr.h"

#include <cstdint>

namespace Tavro {
namespace DSI {
class DSIColumnMetadata;
} // namespace DSI
namespace Support {
class SqlTypeMetadata;
} // namespace Support

namespace SQLEngine {

// A request for an operand's value in the execution tree.
class ETDataRequest;

// The operators and comparisons of the engine; numbered by the tree builder.
enum SEArithmeticExprType : int32_t;
enum SEComparisonType : int32_t;

// A driver's computation over two operands, which the execution tree sets
// before it asks for a result.
class DSIExtBinaryFunctor
{
public:
    virtual ~DSIExtBinaryFunctor() = default;

    void SetLeftData(ETDataRequest* in_left) { m_left = in_left; }
    void SetRightData(ETDataRequest* in_right) { m_right = in_right; }

protected:
    ETDataRequest* m_left = nullptr;
    ETDataRequest* m_right = nullptr;
};

// A driver's comparison of the current contents of its two requests, which
// decides itself what NULL on either side gives.
class DSIExtBinaryBooleanFunctor : public DSIExtBinaryFunctor
{
public:
    virtual ETBoolean Evaluate() = 0;
};

// A driver's computation over one operand.
class DSIExtUnaryFunctor
{
public:
    virtual ~DSIExtUnaryFunctor() = default;

    void SetData(ETDataRequest* in_data) { m_data = in_data; }

protected:
    ETDataRequest* m_data = nullptr;
};

// A driver's arithmetic over its two requests: writes the result (or NULL,
// which it decides itself) into the caller's request; true while more of the
// value remains.
class DSIExtBinaryValueFunctor : public DSIExtBinaryFunctor
{
public:
    virtual bool Evaluate(ETDataRequest& io_data) = 0;
};

// The same over one operand, asked only for a value that is not NULL.
class DSIExtUnaryValueFunctor : public DSIExtUnaryFunctor
{
public:
    virtual bool Evaluate(ETDataRequest& io_data) = 0;
};

// Makes the driver's arithmetic, comparison and negation; none lets the
// execution tree compute them itself.
class IFunctorFactory
{
public:
    virtual ~IFunctorFactory() = default;

    virtual Support::AutoPtr<DSIExtBinaryFunctor> CreateBinaryArithmeticFunctor(SEArithmeticExprType in_operator,
                                                                                Support::SqlTypeMetadata* in_type) = 0;
    virtual Support::AutoPtr<DSIExtBinaryBooleanFunctor>
    CreateComparisonFunctor(SEComparisonType in_comparison, Support::SqlTypeMetadata* in_type,
                            const DSI::DSIColumnMetadata& in_column) = 0;
    virtual Support::AutoPtr<DSIExtUnaryFunctor> CreateNegationFunctor(Support::SqlTypeMetadata* in_type) = 0;
};

// The engine's default: no functor of its own.
class DSIExtFunctorFactory : public IFunctorFactory
{
public:
    Support::AutoPtr<DSIExtBinaryFunctor> CreateBinaryArithmeticFunctor(SEArithmeticExprType in_operator,
                                                                        Support::SqlTypeMetadata* in_type) override;
    Support::AutoPtr<DSIExtBinaryBooleanFunctor>
    CreateComparisonFunctor(SEComparisonType in_comparison, Support::SqlTypeMetadata* in_type,
                            const DSI::DSIColumnMetadata& in_column) override;
    Support::AutoPtr<DSIExtUnaryFunctor> CreateNegationFunctor(Support::SqlTypeMetadata* in_type) override;
};

} // namespace SQLEngine
} // namespace Tavro
