// The parts the scalar-function tests share: a function node built over
// value nodes with its argument types, the SQL types of the native value
// types, and reading a node's value the way a consumer does.
#pragma once

#include "ProbeValue.h"
#include "TestCell.h"
#include "etree_testing.h"

#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/Value/ETValueList.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ETreeTesting {

// The SQL type whose holder keeps a value of T.
template <class T>
struct SqlTypeFor;
#define ET_TEST_SQL_TYPE(T, code, isUnsigned)           \
    template <>                                         \
    struct SqlTypeFor<T>                                \
    {                                                   \
        static constexpr int16_t CODE = code;           \
        static constexpr bool IS_UNSIGNED = isUnsigned; \
    };
ET_TEST_SQL_TYPE(unsigned char, SQL_TINYINT, true)
ET_TEST_SQL_TYPE(signed char, SQL_TINYINT, false)
ET_TEST_SQL_TYPE(short, SQL_SMALLINT, false)
ET_TEST_SQL_TYPE(unsigned short, SQL_SMALLINT, true)
ET_TEST_SQL_TYPE(int, SQL_INTEGER, false)
ET_TEST_SQL_TYPE(unsigned int, SQL_INTEGER, true)
ET_TEST_SQL_TYPE(long long, SQL_BIGINT, false)
ET_TEST_SQL_TYPE(unsigned long long, SQL_BIGINT, true)
ET_TEST_SQL_TYPE(float, SQL_REAL, false)
ET_TEST_SQL_TYPE(double, SQL_DOUBLE, false)
ET_TEST_SQL_TYPE(Tavro::Support::TDWExactNumericType, SQL_NUMERIC, false)
#undef ET_TEST_SQL_TYPE

template <class T>
Tavro::Support::AutoPtr<Tavro::Support::SqlTypeMetadata> TypeFor()
{
    return MetadataOf(SqlTypeFor<T>::CODE, SqlTypeFor<T>::IS_UNSIGNED);
}

// One metadata per type, in order.
template <class... Ts>
std::vector<Tavro::Support::AutoPtr<Tavro::Support::SqlTypeMetadata>> TypesOf()
{
    std::vector<Tavro::Support::AutoPtr<Tavro::Support::SqlTypeMetadata>> types;
    (types.push_back(TypeFor<Ts>()), ...);
    return types;
}

// An exact type of the precision and scale.
inline Tavro::Support::AutoPtr<Tavro::Support::SqlTypeMetadata> ExactType(int16_t in_sqlType, int16_t in_precision,
                                                                          int16_t in_scale)
{
    Tavro::Support::AutoPtr<Tavro::Support::SqlTypeMetadata> type = MetadataOf(in_sqlType);
    type->SetPrecision(in_precision);
    type->SetScale(in_scale);
    return type;
}

inline Tavro::Support::TDWExactNumericType Exact(const char* in_text)
{
    return Tavro::Support::TDWExactNumericType(in_text, std::strlen(in_text), true);
}

// A function node of class Fn over argument nodes of the given types; the
// argument metadata is the test's, as the algebraic tree's is the
// materializer's.
template <class Fn>
class FnCall
{
public:
    FnCall(std::vector<Tavro::Support::AutoPtr<Tavro::Support::SqlTypeMetadata>> in_types,
           std::vector<Tavro::SQLEngine::ETValueExpr*> in_arguments)
        : m_types(std::move(in_types))
    {
        std::vector<Tavro::Support::SqlTypeMetadata*> view;
        for (const auto& type : m_types)
        {
            view.push_back(type.Get());
        }
        Tavro::Support::AutoPtr<Tavro::SQLEngine::ETValueList> list(new Tavro::SQLEngine::ETValueList());
        for (Tavro::SQLEngine::ETValueExpr* argument : in_arguments)
        {
            list->AppendNode(Shared(argument));
        }
        m_node.Attach(new Fn(view, std::move(list)));
    }

    Fn* operator->() const { return m_node.Get(); }
    Fn& operator*() const { return *m_node; }

    std::vector<Tavro::Support::AutoPtr<Tavro::Support::SqlTypeMetadata>> m_types;
    Tavro::Support::AutoPtr<Fn> m_node;
};

// The node's value as a consumer reads it into a holder of the result type:
// none for NULL.
template <class R>
std::optional<R> ReadValue(Tavro::SQLEngine::ETValueExpr& io_node, Tavro::Support::SqlTypeMetadata& in_result)
{
    Tavro::SQLEngine::ETDataRequest request(&in_result, false);
    request.GetSqlData()->SetNull(false);
    EXPECT_FALSE(io_node.RetrieveData(request)) << "a number comes whole";
    if (request.GetSqlData()->IsNull())
    {
        return std::nullopt;
    }
    return *static_cast<const R*>(request.GetSqlData()->GetBuffer());
}

// A character value read whole, or in pieces of the size; none for NULL.
inline std::optional<std::string> ReadText(Tavro::SQLEngine::ETValueExpr& io_node,
                                           Tavro::Support::SqlTypeMetadata& in_result, int64_t in_pieceSize = -1)
{
    Tavro::SQLEngine::ETDataRequest request(&in_result, false);
    request.SetMaxSize(in_pieceSize);
    std::string text;
    bool more = true;
    while (more)
    {
        request.GetSqlData()->SetNull(false);
        more = io_node.RetrieveData(request);
        if (request.GetSqlData()->IsNull())
        {
            return std::nullopt;
        }
        const auto* bytes = static_cast<const char*>(request.GetSqlData()->GetBuffer());
        text.append(bytes, request.GetSqlData()->GetLength());
        request.SetOffset(request.GetOffset() + request.GetSqlData()->GetLength());
    }
    return text;
}

} // namespace ETreeTesting
