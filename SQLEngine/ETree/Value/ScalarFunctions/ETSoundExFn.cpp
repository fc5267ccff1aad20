// SOUNDEX over the bytes of narrow text, or of wide text converted to UTF-8.
#include "SQLEngine/ETree/Value/ScalarFunctions/ETStringFns.h"
#include "Support/NameCase.h"

#include "ETTextPolicy.h"

#include "SQLEngine/SESqlEngineException.h"

#include <cctype>

namespace Tavro {
namespace SQLEngine {

using namespace ScalarFnImpl;

namespace {

constexpr size_t SOUNDEX_LENGTH = 4;

// The code of every 7-bit byte, built from the letter groups: '0' for all
// that are in none (vowels, Y, digits, punctuation, lower-case letters).
constexpr std::array<char, 128> MakeTransformLookup()
{
    constexpr const char* GROUPS[] = {"BFPV", "CGJKQSXZ", "DT", "L", "MN", "R"};
    std::array<char, 128> lookup{};
    for (char& code : lookup)
    {
        code = '0';
    }
    for (size_t group = 0; group < 6; ++group)
    {
        for (const char* letter = GROUPS[group]; *letter; ++letter)
        {
            lookup[static_cast<size_t>(*letter)] = static_cast<char>('1' + group);
        }
    }
    lookup['H'] = 'H';
    lookup['W'] = 'W';
    return lookup;
}

// The bytes SOUNDEX reads: narrow text as it stands, wide text in UTF-8.
inline std::string_view SoundExBytes(const ScalarFnImpl::ETNarrowText& in_text)
{
    return in_text.m_bytes;
}

inline std::string SoundExBytes(const Support::tavro_wstring& in_text)
{
    return in_text.GetAsUTF8();
}

} // namespace

template <class T>
const std::array<char, 128> ETSoundExFn<T>::s_transformLookup = MakeTransformLookup();

ET_DEFINE_STRING_FN_BASICS(ETSoundExFn, ETUnaryFnT<unsigned char>)

template <class T>
char ETSoundExFn<T>::Transform(char in_byte)
{
    const unsigned char byte = static_cast<unsigned char>(in_byte);
    if (byte >= s_transformLookup.size())
    {
        SETHROW(SE_ERR_INVALID_ARG_FOR_SOUNDEX);
    }
    return s_transformLookup[byte];
}

template <class T>
bool ETSoundExFn<T>::SoundExHelper(std::string_view in_text, ETDataRequest& io_request) const
{
    if (in_text.empty())
    {
        return io_request.SatisfyWith("", 0);
    }
    // One pass does the steps in order: upper-case; drop H and W after the
    // first byte; code each byte; collapse runs of one code (the first
    // byte's included); keep the first byte itself; drop the '0' codes. Every
    // byte is coded, so one outside ASCII raises wherever it stands.
    char code[SOUNDEX_LENGTH] = {'0', '0', '0', '0'};
    const char first = Support::AsciiToUpper(in_text[0]);
    code[0] = first;
    size_t written = 1;
    char previous = Transform(first);
    for (size_t index = 1; index < in_text.size(); ++index)
    {
        const char byte = Support::AsciiToUpper(in_text[index]);
        const char transformed = Transform(byte);
        if (('H' == byte) || ('W' == byte) || (transformed == previous))
        {
            continue;
        }
        previous = transformed;
        if (('0' != transformed) && (written < SOUNDEX_LENGTH))
        {
            code[written++] = transformed;
        }
    }
    return io_request.SatisfyWith(code, SOUNDEX_LENGTH);
}

template <class T>
bool ETSoundExFn<T>::RetrieveData(ETDataRequest& io_request)
{
    if (!FetchArguments())
    {
        return SetNullResult(io_request);
    }
    return SoundExHelper(SoundExBytes(ReadText<T>(m_data)), io_request);
}

#define ET_INSTANTIATE_SOUNDEX(T) template class ETSoundExFn<T>;
ET_SCALAR_TEXT_TYPES(ET_INSTANTIATE_SOUNDEX)
#undef ET_INSTANTIATE_SOUNDEX

} // namespace SQLEngine
} // namespace Tavro
