// The SQL engine's coercions as the server makes them, so that a statement
// the engine describes is described as the server's result then is: a CAST
// has the type the server gives it, named as the server names its types
// (STRING, LONG, VARCHAR(n) read as STRING, DECIMAL without digits as
// DECIMAL(10,0)); arithmetic, MOD, SUM and AVG over numbers, and the common
// type of CASE, COALESCE and set operations, follow the server's rules
// (DruneSparkTypeRules). Every other choice is the engine's own.
#pragma once

#include "SQLEngine/DSIExtCoercionHandler.h"

#include <cstdint>

namespace Tavro {
namespace Drune {

struct SparkType;

class DruneCoercionHandler : public SQLEngine::DSIExtCoercionHandler
{
public:
    // The length and code the driver describes a STRING with, and the length
    // of a BINARY.
    DruneCoercionHandler(uint32_t in_stringLength, int16_t in_stringSqlType, uint32_t in_binaryLength);

    TypeResult CoerceCastType(const Support::tavro_wstring& in_typeName,
                              const std::vector<uint32_t>& in_attributes) override;

    TypeResult CoercePlusType(Support::SqlTypeMetadata* in_leftType, Support::SqlTypeMetadata* in_rightType,
                              uint32_t in_leftSize, uint32_t in_rightSize) override;
    TypeResult CoerceMinusType(Support::SqlTypeMetadata* in_leftType, Support::SqlTypeMetadata* in_rightType,
                               uint32_t in_leftSize, uint32_t in_rightSize) override;
    TypeResult CoerceMultiplyType(Support::SqlTypeMetadata* in_leftType, Support::SqlTypeMetadata* in_rightType,
                                  uint32_t in_leftSize, uint32_t in_rightSize) override;
    TypeResult CoerceDivideType(Support::SqlTypeMetadata* in_leftType, Support::SqlTypeMetadata* in_rightType,
                                uint32_t in_leftSize, uint32_t in_rightSize) override;
    // The engine asks this of MOD's operands, and of the text operands of
    // its string functions, which keep the engine's rules.
    TypeResult CoerceOtherType(Support::SqlTypeMetadata* in_leftType, Support::SqlTypeMetadata* in_rightType,
                               uint32_t in_leftSize, uint32_t in_rightSize) override;
    // CASE, COALESCE, IFNULL and the set operations; two text types keep
    // the engine's rules.
    TypeResult CoerceUnionType(Support::SqlTypeMetadata* in_leftType, Support::SqlTypeMetadata* in_rightType,
                               uint32_t in_leftSize, uint32_t in_rightSize) override;
    TypeResult CoerceNegateType(Support::SqlTypeMetadata* in_operandType) override;
    TypeResult CoerceAggrFunctionType(SQLEngine::SEAggrFunctionID in_function,
                                      Support::SqlTypeMetadata* in_operandType) override;

    // The server has no TIME: the driver writes a TIME literal as a
    // TIMESTAMP on this day.
    Support::tavro_wstring GetTimeLiteralDate() override;
    // Spark types an integer literal as an INT where it fits, else a BIGINT.
    int16_t GetIntegerLiteralType(unsigned long long in_value) override;
    // The server's TIMESTAMP holds microseconds.
    int16_t GetTimestampFractionDigits() override;
    // A STRING (text without a length of its own: not a CHAR(n), nor a
    // VARCHAR(n) column) takes text of any length.
    bool TakesTextOfAnyLength(const Support::SqlTypeMetadata& in_type) override;
    static bool IsTextOfAnyLength(const Support::SqlTypeMetadata& in_type);
    // The STRING's type: wide with "UseUnicodeSqlCharacterTypes".
    int16_t GetTextOfAnyLengthType() override { return m_stringSqlType; }
    // Described as a STRING column is: at the connection's string length.
    uint32_t GetTextOfAnyLengthColumnSize() override { return m_stringLength; }

private:
    // A new type of the server's kind, or null for NONE.
    TypeResult MakeType(const SparkType& in_type) const;

    uint32_t m_stringLength;
    int16_t m_stringSqlType;
    uint32_t m_binaryLength;
};

} // namespace Drune
} // namespace Tavro
