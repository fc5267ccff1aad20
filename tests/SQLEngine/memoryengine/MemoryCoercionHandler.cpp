/*
 * Answers the SQL engine's type-coercion questions with values a test has fixed, or declines them.
 * Three settings work independently: one SQL type and label for arithmetic, one type for
 * CoerceOtherType and one for CoerceUnionType, with 0 meaning declined. The four arithmetic
 * operators come from one macro and all end in Answer or Label, which log the question before they
 * look at the setting. The other two questions are not logged and fall back to the base class when
 * declined.
 */
#include "MemoryCoercionHandler.h"

#include "DSI/DSIColumnMetadata.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace FerrowTest {

using Tavro::Support::SqlTypeMetadata;

// Passing 0 as in_sqlType has the effect of Decline on the answers, since 0 is the value Answer
// and Label test for.
void MemoryCoercionHandler::AnswerArithmetic(int16_t in_sqlType, const std::string& in_label)
{
    m_sqlType = in_sqlType;
    m_label = in_label;
}

// Resets the arithmetic answers and leaves m_calls, m_otherType and m_unionType as they are, so
// the log goes on across a switch.
void MemoryCoercionHandler::Decline()
{
    m_sqlType = 0;
    m_label.clear();
}

// An empty TypeResult is the declining answer.
MemoryCoercionHandler::TypeResult MemoryCoercionHandler::Answer(const char* in_operation)
{
    // Logged before the test below, so declined questions show up in GetCalls as well.
    m_calls.push_back(in_operation);
    if (0 == m_sqlType)
    {
        return TypeResult();
    }
    return Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
        ->CreateNewSqlTypeMetadata(m_sqlType);
}

// Declining here means leaving io_result untouched, as there is no return value to say so. The
// test is on m_sqlType and not on the label, so an empty label is still written once a type is
// set.
void MemoryCoercionHandler::Label(const char* in_operation, ColumnMetadata* io_result)
{
    m_calls.push_back(std::string(in_operation) + "ColumnMetadata");
    if (0 != m_sqlType)
    {
        io_result->m_label = Tavro::Support::tavro_wstring(m_label);
    }
}

// The name is pasted into both method names and also turned into the logged text: Plus gives
// CoercePlusType logging "Plus" and CoercePlusColumnMetadata logging "PlusColumnMetadata". The
// operand types and sizes are unnamed because the answer doesn't depend on them.
#define FERROW_MEMORY_COERCION_OPERATOR(name)                                                                 \
    MemoryCoercionHandler::TypeResult MemoryCoercionHandler::Coerce##name##Type(SqlTypeMetadata*,             \
                                                                                SqlTypeMetadata*, uint32_t,   \
                                                                                uint32_t)                     \
    {                                                                                                         \
        return Answer(#name);                                                                                 \
    }                                                                                                         \
    void MemoryCoercionHandler::Coerce##name##ColumnMetadata(const ColumnMetadata&, const ColumnMetadata&,   \
                                                             ColumnMetadata* io_result)                      \
    {                                                                                                         \
        Label(#name, io_result);                                                                              \
    }
FERROW_MEMORY_COERCION_OPERATOR(Divide)
FERROW_MEMORY_COERCION_OPERATOR(Minus)
FERROW_MEMORY_COERCION_OPERATOR(Multiply)
FERROW_MEMORY_COERCION_OPERATOR(Plus)
#undef FERROW_MEMORY_COERCION_OPERATOR

MemoryCoercionHandler::TypeResult MemoryCoercionHandler::CoerceOtherType(SqlTypeMetadata* in_leftType,
                                                                         SqlTypeMetadata* in_rightType,
                                                                         uint32_t in_leftSize, uint32_t in_rightSize)
{
    // Unlike arithmetic, a declined question goes to the base class, whose own answer then stands.
    if (0 == m_otherType)
    {
        return DSIExtCoercionHandler::CoerceOtherType(in_leftType, in_rightType, in_leftSize, in_rightSize);
    }
    return Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
        ->CreateNewSqlTypeMetadata(m_otherType);
}

MemoryCoercionHandler::TypeResult MemoryCoercionHandler::CoerceUnionType(SqlTypeMetadata* in_leftType,
                                                                         SqlTypeMetadata* in_rightType,
                                                                         uint32_t in_leftSize, uint32_t in_rightSize)
{
    if (0 == m_unionType)
    {
        return DSIExtCoercionHandler::CoerceUnionType(in_leftType, in_rightType, in_leftSize, in_rightSize);
    }
    return Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
        ->CreateNewSqlTypeMetadata(m_unionType);
}

} // namespace FerrowTest
