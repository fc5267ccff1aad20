// Encoding names: converter names by value, and the name table with the ICU
// alias scan behind GetEncodingEnum.
#include "Support/ICU/ICUUtils.h"

#include "../EncodingTable.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/NarrowStringUtilities.h"
#include "Support/Tavro.h"
#include "Tools/trace.h"

#include <unicode/ucnv.h>

#include <array>
#include <utility>

namespace Tavro
{
namespace Support
{

namespace
{

template <size_t... I>
constexpr auto ConverterNames(std::index_sequence<I...>)
{
    return std::array<const char*, sizeof...(I)>{{EncodingTable::ROWS[I].converterName...}};
}

// Built on first use as well as at load, so that lookups made by other
// libraries' static initialisers never meet an unbuilt table.
const ICUUtils::EncodingNameMap& NameMap()
{
    static const ICUUtils::EncodingNameMap s_map = ICUUtils::InitializeEncodingMap();
    return s_map;
}

} // namespace

// Constant-initialised: valid before any static initialiser runs.
const ICUUtils::ConverterNameArray ICUUtils::s_encodings =
    ConverterNames(std::make_index_sequence<EncodingTable::ROW_COUNT>());

const ICUUtils::EncodingNameMap& ICUUtils::s_encodingNameToEnumMap = NameMap();

const char* ICUUtils::GetEncoding(EncodingType in_encType)
{
    TAVRO_ASSERT(ENC_MAX >= in_encType);
    TAVRO_ASSERT(0 <= in_encType);
    return s_encodings[in_encType];
}

EncodingType ICUUtils::GetEncodingEnum_Internal(const std::string& in_name)
{
    const EncodingNameMap& names = NameMap();
    std::string upperName(in_name);
    StrToUpper(upperName);
    const auto it = names.find(upperName);
    if (names.end() != it)
    {
        return it->second;
    }
    TAVRO_TRACE(1, "Invalid converter name: %s", in_name.c_str());
    return ENC_INVALID;
}

EncodingType ICUUtils::GetEncodingEnum(const std::string& in_name)
{
    const EncodingType direct = GetEncodingEnum_Internal(in_name);
    if (ENC_INVALID != direct)
    {
        return direct;
    }

    // Any name ICU knows for the same converter may be in the table.
    UErrorCode status = U_ZERO_ERROR;
    const uint16_t aliasCount = ucnv_countAliases(in_name.c_str(), &status);
    for (uint16_t i = 0; i < aliasCount; ++i)
    {
        status = U_ZERO_ERROR;
        const char* alias = ucnv_getAlias(in_name.c_str(), i, &status);
        if (U_FAILURE(status) || !alias)
        {
            status = U_ZERO_ERROR;
            continue;
        }
        const EncodingType found = GetEncodingEnum_Internal(alias);
        if (ENC_INVALID != found)
        {
            TAVRO_TRACE(1, "Found alias \"%s\"/%s", alias, GetEncoding(found));
            return found;
        }
    }
    TAVROTHROW(ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, L"EncodingNotRecog"));
}

EncodingType ICUUtils::GetDefaultAnsiEncoding()
{
    return GetEncodingEnum(ucnv_getDefaultName());
}

ICUUtils::EncodingNameMap ICUUtils::InitializeEncodingMap()
{
    EncodingNameMap names;
    for (const EncodingTable::Row& row : EncodingTable::ROWS)
    {
        for (const char* name : row.acceptedNames)
        {
            if (name)
            {
                names.emplace(name, row.type);
            }
        }
    }
    return names;
}

} // namespace Support
} // namespace Tavro
