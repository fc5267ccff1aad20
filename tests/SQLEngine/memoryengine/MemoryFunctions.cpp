/*
 * Describes scalar and aggregate functions to the engine by name and SQL type. Both kinds delegate
 * to a MemoryFunctionTypes, which holds the result type and changes it when the engine reports the
 * argument types. A caller that has read GetMetadata must read it again after a notification
 * returns true, since the result is then a different object.
 */
#include "MemoryFunctions.h"

#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace FerrowTest {

using Tavro::Support::AutoPtr;
using Tavro::Support::SqlTypeMetadata;
using Tavro::Support::tavro_wstring;

namespace {

AutoPtr<SqlTypeMetadata> NewType(int16_t in_sqlType, uint64_t in_length)
{
    AutoPtr<SqlTypeMetadata> type =
        Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
            ->CreateNewSqlTypeMetadata(in_sqlType);
    // A length of 0 leaves the length the factory gave the type.
    if (0 != in_length)
    {
        type->SetLengthOrIntervalPrecision(in_length);
    }
    return type;
}

} // namespace

MemoryFunctionTypes::MemoryFunctionTypes(const std::string& in_name, int16_t in_resultType, uint64_t in_resultLength)
    : m_name(in_name), m_result(NewType(in_resultType, in_resultLength))
{
}

// Logs the notification even when nothing changes, then makes the result a copy of the first
// argument's type; later arguments are ignored. True means the result was replaced.
bool MemoryFunctionTypes::Follow(const std::vector<SqlTypeMetadata*>& in_argumentTypes, bool in_isAtBuild)
{
    m_notifications.push_back(in_isAtBuild);
    // Only the SQL types are compared, so a WVARCHAR(64) result stays at 64 when the argument is a
    // WVARCHAR(10).
    if (in_argumentTypes.empty() || (nullptr == in_argumentTypes[0]) ||
        (in_argumentTypes[0]->GetSqlType() == m_result->GetSqlType()))
    {
        return false;
    }
    // The old type is kept rather than freed, because GetMetadata hands out raw pointers that
    // callers may still hold.
    m_replaced.TakeOwnership(m_result.Detach());
    m_result = in_argumentTypes[0]->Clone();
    return true;
}

MemoryScalarFunction::MemoryScalarFunction(const std::string& in_name, int16_t in_resultType,
                                           uint64_t in_resultLength, const std::vector<int16_t>& in_inputTypes)
    : m_types(in_name, in_resultType, in_resultLength)
{
    for (int16_t inputType : in_inputTypes)
    {
        // m_inputs owns the types, while m_inputView holds the same pointers in the same order for
        // GetInputMetadata to return by reference.
        m_inputs.TakeOwnership(NewType(inputType, 0).Detach());
        m_inputView.push_back(m_inputs.back());
    }
}

void MemoryScalarFunction::GetName(tavro_wstring& out_name) { out_name = tavro_wstring(m_types.m_name); }
std::vector<SqlTypeMetadata*>& MemoryScalarFunction::GetInputMetadata() { return m_inputView; }
SqlTypeMetadata* MemoryScalarFunction::GetMetadata() { return m_types.m_result.Get(); }

bool MemoryScalarFunction::NotifyArgumentMetadata(const std::vector<SqlTypeMetadata*>& in_argumentTypes,
                                                  bool in_isAtBuild)
{
    return m_types.Follow(in_argumentTypes, in_isAtBuild);
}

MemoryAggregateFunction::MemoryAggregateFunction(const std::string& in_name,
                                                 Tavro::SQLEngine::SESetQuantifier in_setQuantifier,
                                                 int16_t in_resultType, uint64_t in_resultLength)
    : m_types(in_name, in_resultType, in_resultLength), m_setQuantifier(in_setQuantifier)
{
}

void MemoryAggregateFunction::GetName(tavro_wstring& out_name) { out_name = tavro_wstring(m_types.m_name); }
SqlTypeMetadata* MemoryAggregateFunction::GetMetadata() { return m_types.m_result.Get(); }
Tavro::SQLEngine::SESetQuantifier MemoryAggregateFunction::GetSetQuantifier() { return m_setQuantifier; }

// The set quantifier plays no part in the result type.
bool MemoryAggregateFunction::NotifyArgumentMetadata(const std::vector<SqlTypeMetadata*>& in_argumentTypes,
                                                     bool in_isAtBuild)
{
    return m_types.Follow(in_argumentTypes, in_isAtBuild);
}

} // namespace FerrowTest
