#include "SQLEngine/SEFunctionNames.h"

#include "SQLEngine/SESqlEngineException.h"

#include <string>

namespace Tavro {
namespace SQLEngine {

using Support::tavro_wstring;

namespace {

// No variant count, or no name at all.
constexpr int NO_COUNT = -1;

struct ScalarFnName
{
    const SENameConstant* m_name; // null: the identifier has no name
    int m_count;
};

#define SE_SCALAR_FN_NAME(value, enumerator, constant, count) {&constant, count},
#define SE_SCALAR_FN_NO_NAME(value, enumerator) {nullptr, NO_COUNT},
constexpr ScalarFnName SCALAR_FN_NAMES[] = {SE_SCALAR_FN_LIST(SE_SCALAR_FN_NAME, SE_SCALAR_FN_NO_NAME)};
#undef SE_SCALAR_FN_NO_NAME
#undef SE_SCALAR_FN_NAME
static_assert(SE_FN_NOT_BUILT_IN == sizeof(SCALAR_FN_NAMES) / sizeof(SCALAR_FN_NAMES[0]),
              "one name per scalar function identifier");

// Indexed by SEAggrFunctionID; COUNT(*) has no name.
constexpr const SENameConstant* AGGREGATE_NAMES[] = {
    &SE_AVG_STR,    &SE_COUNT_STR,      nullptr,     &SE_MAX_STR,      &SE_MIN_STR,
    &SE_STDDEV_STR, &SE_STDDEV_POP_STR, &SE_SUM_STR, &SE_VARIANCE_STR, &SE_VARIANCE_POP_STR};

// Indexed by SEArithmeticExprType.
constexpr const SENameConstant* ARITHMETIC_NAMES[] = {&SE_ARITH_ADDITION_STR, &SE_ARITH_SUBTRACTION_STR,
                                                      &SE_ARITH_MULTIPLY_STR, &SE_ARITH_DIVIDE_STR,
                                                      &SE_ARITH_NEGATION_STR};

// Indexed by SEComparisonType.
constexpr const wchar_t* COMPARISON_NAMES[] = {L"EQ", L"NE", L"GT", L"GE", L"LT", L"LE"};

// The entry of an identifier; one outside the table, or an entry without a
// name, is a fault of the caller.
template <typename Entry, size_t Count, typename Identifier>
const Entry& EntryOf(const Entry (&in_table)[Count], Identifier in_identifier)
{
    // Compared unsigned, so that a negative identifier is outside too.
    const auto index = static_cast<size_t>(static_cast<uint32_t>(in_identifier));
    if (index >= Count)
    {
        SETHROW_INVALID_ARG();
    }
    return in_table[index];
}

const tavro_wstring& NamedBy(const SENameConstant* in_name)
{
    if (nullptr == in_name)
    {
        SETHROW_INVALID_ARG();
    }
    return in_name->Get();
}

} // namespace

const tavro_wstring& SEGetStringForAggrFn(SEAggrFunctionID in_function)
{
    return NamedBy(EntryOf(AGGREGATE_NAMES, in_function));
}

const tavro_wstring& SEGetStringForArithmeticFn(SEArithmeticExprType in_operator)
{
    return NamedBy(EntryOf(ARITHMETIC_NAMES, in_operator));
}

tavro_wstring SEGetStringForComparisonType(SEComparisonType in_comparison)
{
    return tavro_wstring(EntryOf(COMPARISON_NAMES, in_comparison));
}

tavro_wstring SEGetStringForScalarFn(SEScalarFnID in_function)
{
    const ScalarFnName& entry = EntryOf(SCALAR_FN_NAMES, in_function);
    tavro_wstring name = NamedBy(entry.m_name);
    if (NO_COUNT != entry.m_count)
    {
        name += tavro_wstring(std::to_string(entry.m_count));
    }
    return name;
}

tavro_wstring GetSchemaQualifiedNameForEntity(bool in_isQualified, const tavro_wstring& in_catalog,
                                              const tavro_wstring& in_schema, const tavro_wstring& in_entity,
                                              const tavro_wstring& in_separator)
{
    if (!in_isQualified)
    {
        return in_entity;
    }
    tavro_wstring name(L"");
    name += in_catalog;
    name += in_separator;
    name += in_schema;
    name += in_separator;
    name += in_entity;
    return name;
}

} // namespace SQLEngine
} // namespace Tavro
