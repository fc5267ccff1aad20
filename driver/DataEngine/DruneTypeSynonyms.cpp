#include "driver/DataEngine/DruneTypeSynonyms.h"

namespace Tavro {
namespace Drune {

namespace {

struct TypeSynonym
{
    const wchar_t* m_written;
    const wchar_t* m_server;
};

const TypeSynonym TYPE_SYNONYMS[] = {
    {L"BYTE", L"TINYINT"},
    {L"SHORT", L"SMALLINT"},
    {L"INTEGER", L"INT"},
    {L"LONG", L"BIGINT"},
    {L"REAL", L"FLOAT"},
    {L"DOUBLE PRECISION", L"DOUBLE"},
    {L"DEC", L"DECIMAL"},
    {L"NUMERIC", L"DECIMAL"},
    {L"CHARACTER", L"CHAR"},
    {L"CHARACTER VARYING", L"VARCHAR"},
    {L"CHAR VARYING", L"VARCHAR"},
};

} // namespace

Support::tavro_wstring DruneServerTypeName(const Support::tavro_wstring& in_written)
{
    for (const TypeSynonym& synonym : TYPE_SYNONYMS)
    {
        if (0 == in_written.Compare(Support::tavro_wstring(synonym.m_written), false))
        {
            return Support::tavro_wstring(synonym.m_server);
        }
    }
    return in_written;
}

} // namespace Drune
} // namespace Tavro
