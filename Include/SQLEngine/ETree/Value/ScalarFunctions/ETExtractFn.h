#pragma once

#include "SQLEngine/ETree/Value/ScalarFunctions/ETBinaryFnT.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETScalarFnDeclaration.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETScalarFnTypeLists.h"

#include <cstdint>

namespace Tavro {
namespace SQLEngine {

// The fields EXTRACT names; SE_EXTRACT_UNKNOWN stands for a word that is
// none of them.
enum SEExtractType : int32_t
{
    SE_EXTRACT_YEAR = 0,
    SE_EXTRACT_MONTH = 1,
    SE_EXTRACT_DAY = 2,
    SE_EXTRACT_HOUR = 3,
    SE_EXTRACT_MINUTE = 4,
    SE_EXTRACT_SECOND = 5,
    SE_EXTRACT_WEEK = 6,
    SE_EXTRACT_QUARTER = 7,
    SE_EXTRACT_DAYOFWEEK = 8,
    SE_EXTRACT_UNKNOWN = 9
};

// The field a word names, without regard to case, as a whole.
SEExtractType SEGetExtractTypeFromString(const Support::tavro_wstring& in_word);

// EXTRACT(field FROM source): a field of a timestamp or an interval, as a
// signed 32-bit integer (negated for a negative interval), or SECOND as an
// exact number with the source's fraction. The field word, the first
// argument, is never evaluated: the factory sets the field. A field the
// source has not raises the invalid-extract-type error.
template <class T>
class ETExtractFn final : public ETBinaryFnT<unsigned char, T>
{
    ET_DECLARE_SCALAR_FN_MEMBERS(ETExtractFn);

public:
    void SetExtractType(SEExtractType in_type) { m_extractType = in_type; }
    SEExtractType GetExtractType() const { return m_extractType; }

private:
    SEExtractType m_extractType;
};

#define ET_DECLARE_EXTERN_EXTRACT(unused, T) ET_DECLARE_EXTERN_SCALAR_FN(ETExtractFn, T)
ET_SCALAR_EXTRACT_SOURCE_TYPES_AS(unused, ET_DECLARE_EXTERN_EXTRACT)
#undef ET_DECLARE_EXTERN_EXTRACT

} // namespace SQLEngine
} // namespace Tavro
