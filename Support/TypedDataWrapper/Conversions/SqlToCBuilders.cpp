#include "Support/TypedDataWrapper/Conversions/SqlToCBuilders.h"

#include "Support/NumberCast.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/tavro_wstring.h"

namespace Tavro {
namespace Support {

int64_t GetSqlToCTargetLength(const SqlCTypeMetadata& in_cMeta)
{
    const uint64_t length = in_cMeta.IsFixedLength() ? in_cMeta.GetFixedOctetLength() : in_cMeta.GetOctetLength();
    return tavro_number_cast_throw<int64_t>(length, __func__, __FILE__, __LINE__);
}

SqlToCFunctorState::SqlToCFunctorState(const SqlTypeMetadata& in_sqlMeta, const SqlCTypeMetadata& in_cMeta)
    : m_targetLength(GetSqlToCTargetLength(in_cMeta)),
      m_cLeadingPrecision(in_cMeta.GetLengthOrIntervalPrecision()),
      m_cLeadingPrecisionOr2(TDW_C_DEFAULT == in_cMeta.GetTDWType() ? 2 : in_cMeta.GetLengthOrIntervalPrecision()),
      m_cPrecision(in_cMeta.GetPrecision()),
      m_cPrecisionOr6(TDW_C_DEFAULT == in_cMeta.GetTDWType() ? 6 : in_cMeta.GetPrecision()),
      m_cScale(in_cMeta.GetScale()),
      m_cEncoding(in_cMeta.GetEncoding()),
      m_sqlEncoding(in_sqlMeta.GetEncoding()),
      m_sqlLeadingPrecision(in_sqlMeta.GetLengthOrIntervalPrecision()),
      m_sqlPrecision(in_sqlMeta.GetPrecision()),
      m_sqlScale(in_sqlMeta.GetScale()),
      m_driverManagerEncoding(tavro_wstring::s_driverManagerEncoding.load())
{
}

AutoPtr<ISqlToCConverter> SqlToCIdentCharCvtBuilder(const SqlTypeMetadata& in_sqlMeta, const SqlCTypeMetadata& in_cMeta)
{
    const int64_t targetLength = GetSqlToCTargetLength(in_cMeta);
    return MakeIdentCharFunctor(in_sqlMeta.GetEncoding(), in_cMeta.GetEncoding(), targetLength,
                                [targetLength](auto in_tag, auto... in_functorArgs) {
                                    typedef typename decltype(in_tag)::Functor Functor;
                                    return AutoPtr<ISqlToCConverter>(
                                        new QenSqlToCConverter<Functor>(targetLength, in_functorArgs...));
                                });
}

} // namespace Support
} // namespace Tavro
