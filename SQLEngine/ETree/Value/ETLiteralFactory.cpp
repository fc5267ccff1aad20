#include "SQLEngine/ETree/Value/ETLiteralFactory.h"

#include "SQLEngine/ETree/ETValueTypeList.h"
#include "SQLEngine/ETree/Value/ETFixedLiteral.h"
#include "Support/NumberCast.h"
#include "Support/Tavro.h"

#include <sqlext.h>

namespace Tavro {
namespace SQLEngine {

namespace {

// The fixed literal of the value type the dispatch chooses; intervals take
// the type's leading precision and its precision as the fractional one.
struct FixedLiteralMaker
{
    template <class T>
    void Make()
    {
        m_literal = Support::SharedPtr<ETLiteral>(new ETFixedLiteral<T>(m_text, m_leadingPrecision, m_fraction));
    }

    const Support::tavro_wstring& m_text;
    uint32_t m_leadingPrecision;
    uint32_t m_fraction;
    Support::SharedPtr<ETLiteral> m_literal;
};

} // namespace

Support::SharedPtr<ETLiteral> ETLiteralFactory::MakeNewLiteral(const Support::tavro_wstring& in_text,
                                                               Support::SqlTypeMetadata* in_sqlTypeMetadata)
{
    TAVRO_ASSERT(in_sqlTypeMetadata);
    if (in_sqlTypeMetadata->IsAnyCharacterType())
    {
        return Support::SharedPtr<ETLiteral>(new ETVariableLiteral(in_text));
    }
    if (in_sqlTypeMetadata->IsBinaryType())
    {
        return Support::SharedPtr<ETLiteral>(new ETBinaryLiteral(in_text));
    }
    const int16_t sqlType = in_sqlTypeMetadata->GetSqlType();
    // The value-type list carries BIT for the typed comparisons; a BIT
    // literal is none of the engine's.
    if (SQL_BIT == sqlType)
    {
        return Support::SharedPtr<ETLiteral>();
    }
    const bool isInterval = in_sqlTypeMetadata->IsIntervalType();
    const auto precision = [](auto in_value) {
        return Support::tavro_number_cast_throw<uint32_t>(in_value, "MakeNewLiteral", __FILE__, __LINE__);
    };
    FixedLiteralMaker maker{in_text, isInterval ? precision(in_sqlTypeMetadata->GetLengthOrIntervalPrecision()) : 0U,
                            isInterval ? precision(in_sqlTypeMetadata->GetPrecision()) : 0U,
                            Support::SharedPtr<ETLiteral>()};
    ETDispatchOnValueType(sqlType, in_sqlTypeMetadata->IsUnsigned(), maker);
    return maker.m_literal;
}

} // namespace SQLEngine
} // namespace Tavro
