// The coercion handler of the in-memory engine: it declines every question,
// as the engine's own does, until a test switches its arithmetic to fixed
// answers.
#pragma once

#include "SQLEngine/DSIExtCoercionHandler.h"
#include "SQLEngine/DSIExtSupportedConversions.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace FerrowTest {

class MemoryCoercionHandler : public Tavro::SQLEngine::DSIExtCoercionHandler
{
public:
    // Every arithmetic type question is answered with a new type of this SQL
    // type, and every arithmetic column-metadata question labels the result
    // with in_label.
    void AnswerArithmetic(int16_t in_sqlType, const std::string& in_label);
    // Back to declining.
    void Decline();
    // Every CoerceOtherType question (the operands of scalar functions) is
    // answered with a new type of this SQL type; 0 declines, as by default.
    void AnswerOther(int16_t in_sqlType) { m_otherType = in_sqlType; }
    // Every CoerceUnionType question (set operations, the results of a
    // CASE) is answered with a new type of this SQL type; 0 declines.
    void AnswerUnion(int16_t in_sqlType) { m_unionType = in_sqlType; }

    // The arithmetic operations asked, in order ("Plus", "PlusColumnMetadata", ...).
    const std::vector<std::string>& GetCalls() const { return m_calls; }

#define FERROW_MEMORY_COERCION_OPERATOR(name)                                                             \
    TypeResult Coerce##name##Type(Tavro::Support::SqlTypeMetadata* in_leftType,                          \
                                  Tavro::Support::SqlTypeMetadata* in_rightType, uint32_t in_leftSize,   \
                                  uint32_t in_rightSize) override;                                       \
    void Coerce##name##ColumnMetadata(const ColumnMetadata& in_left, const ColumnMetadata& in_right,     \
                                      ColumnMetadata* io_result) override;
    FERROW_MEMORY_COERCION_OPERATOR(Divide)
    FERROW_MEMORY_COERCION_OPERATOR(Minus)
    FERROW_MEMORY_COERCION_OPERATOR(Multiply)
    FERROW_MEMORY_COERCION_OPERATOR(Plus)
#undef FERROW_MEMORY_COERCION_OPERATOR
    TypeResult CoerceOtherType(Tavro::Support::SqlTypeMetadata* in_leftType,
                               Tavro::Support::SqlTypeMetadata* in_rightType, uint32_t in_leftSize,
                               uint32_t in_rightSize) override;
    TypeResult CoerceUnionType(Tavro::Support::SqlTypeMetadata* in_leftType,
                               Tavro::Support::SqlTypeMetadata* in_rightType, uint32_t in_leftSize,
                               uint32_t in_rightSize) override;

private:
    TypeResult Answer(const char* in_operation);
    void Label(const char* in_operation, ColumnMetadata* io_result);

    int16_t m_sqlType = 0;
    std::string m_label;
    int16_t m_otherType = 0;
    int16_t m_unionType = 0;
    std::vector<std::string> m_calls;
};

// The engine's conversion table, less the pairs a test refuses.
class MemorySupportedConversions : public Tavro::SQLEngine::DSIExtSupportedConversions
{
public:
    void Refuse(int16_t in_sourceType, int16_t in_targetType) { m_refused.insert({in_sourceType, in_targetType}); }
    // Refuses every target for the source.
    void RefuseAll(int16_t in_sourceType) { m_refusedSources.insert(in_sourceType); }
    bool IsSupportedConversion(int16_t in_sourceType, int16_t in_targetType) override
    {
        return (0 == m_refusedSources.count(in_sourceType)) &&
               (0 == m_refused.count({in_sourceType, in_targetType})) &&
               DSIExtSupportedConversions::IsSupportedConversion(in_sourceType, in_targetType);
    }

private:
    std::set<std::pair<int16_t, int16_t>> m_refused;
    std::set<int16_t> m_refusedSources;
};

} // namespace FerrowTest
