#pragma once

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/tavro_wstring.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace DSI {
class DSIColumnMetadata;
} // namespace DSI

namespace SQLEngine {

// The aggregate functions of the engine; numbered by the tree builder.
enum SEAggrFunctionID : int32_t;

// How the types of mixed operands are coerced. Each ...Type operation takes
// the operands' types and column sizes and answers a new type owned by the
// caller, or null to leave the choice to the engine's own rules; each
// ...ColumnMetadata operation may adjust the result's metadata the engine
// has filled already.
class ICoercionHandler
{
public:
    typedef Support::AutoPtr<Support::SqlTypeMetadata> TypeResult;
    typedef DSI::DSIColumnMetadata ColumnMetadata;

    virtual ~ICoercionHandler() = default;

    virtual TypeResult CoerceComparisonType(Support::SqlTypeMetadata* in_leftType,
                                            Support::SqlTypeMetadata* in_rightType, uint32_t in_leftSize,
                                            uint32_t in_rightSize) = 0;
    virtual TypeResult CoerceInType(Support::SqlTypeMetadata* in_leftType,
                                    const std::vector<Support::SqlTypeMetadata*>& in_listTypes, uint32_t in_leftSize,
                                    const std::vector<uint32_t>& in_listSizes) = 0;
    virtual TypeResult CoerceLikeType(Support::SqlTypeMetadata* in_leftType, Support::SqlTypeMetadata* in_rightType,
                                      uint32_t in_leftSize, uint32_t in_rightSize) = 0;
    virtual void CoerceLikeColumnMetadata(const ColumnMetadata& in_left, const ColumnMetadata& in_right,
                                          const ColumnMetadata& in_escape, ColumnMetadata* io_result) = 0;
#define SE_COERCION_OPERATOR(name)                                                                           \
    virtual TypeResult Coerce##name##Type(Support::SqlTypeMetadata* in_leftType,                             \
                                          Support::SqlTypeMetadata* in_rightType, uint32_t in_leftSize,      \
                                          uint32_t in_rightSize) = 0;                                        \
    virtual void Coerce##name##ColumnMetadata(const ColumnMetadata& in_left, const ColumnMetadata& in_right, \
                                              ColumnMetadata* io_result) = 0;
    SE_COERCION_OPERATOR(Divide)
    SE_COERCION_OPERATOR(Minus)
    SE_COERCION_OPERATOR(Multiply)
    SE_COERCION_OPERATOR(Plus)
#undef SE_COERCION_OPERATOR
    virtual TypeResult CoerceUnionType(Support::SqlTypeMetadata* in_leftType, Support::SqlTypeMetadata* in_rightType,
                                       uint32_t in_leftSize, uint32_t in_rightSize) = 0;
    virtual TypeResult CoerceExceptType(Support::SqlTypeMetadata* in_leftType, Support::SqlTypeMetadata* in_rightType,
                                        uint32_t in_leftSize, uint32_t in_rightSize) = 0;
    virtual TypeResult CoerceIntersectType(Support::SqlTypeMetadata* in_leftType,
                                           Support::SqlTypeMetadata* in_rightType, uint32_t in_leftSize,
                                           uint32_t in_rightSize) = 0;
    virtual void CoerceUnionColumnMetadata(const ColumnMetadata& in_left, const ColumnMetadata& in_right,
                                           ColumnMetadata* io_result) = 0;
    virtual void CoerceExceptColumnMetadata(const ColumnMetadata& in_left, const ColumnMetadata& in_right,
                                            ColumnMetadata* io_result) = 0;
    virtual void CoerceIntersectColumnMetadata(const ColumnMetadata& in_left, const ColumnMetadata& in_right,
                                               ColumnMetadata* io_result) = 0;
    virtual TypeResult CoerceOtherType(Support::SqlTypeMetadata* in_leftType, Support::SqlTypeMetadata* in_rightType,
                                       uint32_t in_leftSize, uint32_t in_rightSize) = 0;
    virtual void CoerceOtherColumnMetadata(const ColumnMetadata& in_left, const ColumnMetadata& in_right,
                                           ColumnMetadata* io_result) = 0;
    // The arithmetic negation of a value of the type; declined unless a
    // handler says otherwise (the negation is then its operand's type).
    virtual TypeResult CoerceNegateType(Support::SqlTypeMetadata* in_operandType);
    // Aggregates: declined unless a handler says otherwise.
    virtual TypeResult CoerceAggrFunctionType(SEAggrFunctionID in_function, Support::SqlTypeMetadata* in_operandType);
    virtual void CoerceAggrFunctionColumnMetadata(SEAggrFunctionID in_function, const ColumnMetadata& in_operand,
                                                  ColumnMetadata* io_result);
    // The result of CAST (or CONVERT) to a type named as the data source's
    // dialect (or ODBC) names it, with the numbers written after the name,
    // where the data source types the conversion by its own rules; declined
    // unless a handler says otherwise.
    virtual TypeResult CoerceCastType(const Support::tavro_wstring& in_typeName,
                                      const std::vector<uint32_t>& in_attributes);
    // The day a TIME literal is read on where the data source has no TIME
    // type and reads such a literal as a TIMESTAMP of that day ("1970-01-01"):
    // the literal is then a TIMESTAMP literal. Empty, unless a handler says
    // otherwise, keeps TIME literals.
    virtual Support::tavro_wstring GetTimeLiteralDate();
    // The SQL type of an unsigned integer literal of this value where the
    // data source types integer literals by its own rules (Spark: an INT
    // where it fits); 0, unless a handler says otherwise, keeps the engine's
    // typing by size.
    virtual int16_t GetIntegerLiteralType(unsigned long long in_value);
    // The fraction digits of every TIMESTAMP the data source computes (a
    // literal's, CURRENT_TIMESTAMP's and the other functions' results),
    // whatever a literal's text or a precision argument writes; -1, unless a
    // handler says otherwise, keeps the engine's (the literal's digits, the
    // argument).
    virtual int16_t GetTimestampFractionDigits();
    // Whether a text type of the data source takes text of any length (its
    // length only what results are described with, as Spark's STRING), so
    // that a marker typed by it is described as taking any length; false,
    // unless a handler says otherwise, keeps the type's length.
    virtual bool TakesTextOfAnyLength(const Support::SqlTypeMetadata& in_type);
    // The SQL type of the data source's text of any length, as a marker
    // nothing but text types takes; SQL_VARCHAR, unless a handler says
    // otherwise.
    virtual int16_t GetTextOfAnyLengthType();
    // The column size a result column of such text is described with; 0,
    // unless a handler says otherwise, for the connection's longest text
    // literal.
    virtual uint32_t GetTextOfAnyLengthColumnSize();
};

// The engine's default: declines every decision, so its own rules apply.
class DSIExtCoercionHandler : public ICoercionHandler
{
public:
    TypeResult CoerceComparisonType(Support::SqlTypeMetadata* in_leftType, Support::SqlTypeMetadata* in_rightType,
                                    uint32_t in_leftSize, uint32_t in_rightSize) override;
    TypeResult CoerceInType(Support::SqlTypeMetadata* in_leftType,
                            const std::vector<Support::SqlTypeMetadata*>& in_listTypes, uint32_t in_leftSize,
                            const std::vector<uint32_t>& in_listSizes) override;
    TypeResult CoerceLikeType(Support::SqlTypeMetadata* in_leftType, Support::SqlTypeMetadata* in_rightType,
                              uint32_t in_leftSize, uint32_t in_rightSize) override;
    void CoerceLikeColumnMetadata(const ColumnMetadata& in_left, const ColumnMetadata& in_right,
                                  const ColumnMetadata& in_escape, ColumnMetadata* io_result) override;
#define SE_COERCION_OPERATOR(name)                                                                               \
    TypeResult Coerce##name##Type(Support::SqlTypeMetadata* in_leftType, Support::SqlTypeMetadata* in_rightType, \
                                  uint32_t in_leftSize, uint32_t in_rightSize) override;                         \
    void Coerce##name##ColumnMetadata(const ColumnMetadata& in_left, const ColumnMetadata& in_right,             \
                                      ColumnMetadata* io_result) override;
    SE_COERCION_OPERATOR(Divide)
    SE_COERCION_OPERATOR(Minus)
    SE_COERCION_OPERATOR(Multiply)
    SE_COERCION_OPERATOR(Plus)
    SE_COERCION_OPERATOR(Union)
    SE_COERCION_OPERATOR(Except)
    SE_COERCION_OPERATOR(Intersect)
    SE_COERCION_OPERATOR(Other)
#undef SE_COERCION_OPERATOR
};

} // namespace SQLEngine
} // namespace Tavro
