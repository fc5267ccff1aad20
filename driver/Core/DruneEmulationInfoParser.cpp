/*
 * Turns two text settings into maps from an index to the error to be emulated there. Both public
 * functions pass their text to one template, which cuts it at commas into tuples and at colons
 * into components, takes the first component as the map key and lets a lambda fill in the others.
 * A tuple of the wrong size is logged and skipped, while a component that is no number discards
 * the whole text.
 */
#include "driver/Core/DruneEmulationInfoParser.h"

#include "driver/Core/DruneConstants.h"

#include "DriverSupport/DSLoggerFactory.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/NumberConverter.h"

#include <vector>

namespace Tavro {
namespace Drune {

namespace {

const char CLASS_NAME[] = "FOConnection";
const char FUNCTION[] = "ReadErrorEmulationSettings";

// The result holds at least one piece, so a caller may read the first without a check: an empty
// text gives one empty piece, and "1:503:" gives "1", "503" and "".
std::vector<std::string> Split(const std::string& in_text, char in_separator)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    while (true)
    {
        const size_t end = in_text.find(in_separator, start);
        pieces.push_back(in_text.substr(start, std::string::npos == end ? std::string::npos : end - start));
        if (std::string::npos == end)
        {
            return pieces;
        }
        start = end + 1;
    }
}

// Indexes and the components read as whole 64-bit numbers are signed
// decimals; a negative index stands for its two's-complement value.
int64_t Number(const std::string& in_text)
{
    return Support::NumberConverter::ConvertStringToInt64(in_text, true);
}

// A flag of the HTTP list: an unsigned 16-bit decimal, 0 for false.
bool Flag(const std::string& in_text)
{
    return 0 != Support::NumberConverter::ConvertStringToUInt16(in_text, true);
}

// A component may be left out at the end or left empty in between, and its field then keeps its
// initial value. "7::30" sets the retry time for index 7 and leaves the status alone.
bool Given(const std::vector<std::string>& in_components, size_t in_index)
{
    return in_components.size() > in_index && !in_components[in_index].empty();
}

// Fills a new map tuple by tuple; the first non-number keeps io_info as it
// was. The texts keep their runs of blanks: log readers search for them.
// What each list is called in its warnings, and how they are worded.
struct ListWording
{
    const char* name;
    size_t blanks;
    const char* namedMaximum;
};

std::string CountWarning(const ListWording& in_wording, const std::string& in_tuple, size_t in_count)
{
    return std::string("Malformed ") + in_wording.name + " tuple \"" + in_tuple + "\". It has " +
           std::to_string(in_count) + " components but" + std::string(in_wording.blanks, ' ') +
           "the number of components should be between 1 and " + in_wording.namedMaximum + " (inclusive).";
}

// On success the map is replaced, not merged: entries it held before are gone. An empty text is
// one empty tuple, so it logs one warning and leaves an empty map.
template <class Info, class Fill>
void ParseTuples(const std::string& in_text, std::map<uint64_t, Info>& io_info, Support::ILogger& in_log,
                 size_t in_maxComponents, const ListWording& in_wording, Fill in_fill)
{
    std::map<uint64_t, Info> parsed;
    try
    {
        for (const std::string& tuple : Split(in_text, ','))
        {
            const std::vector<std::string> components = Split(tuple, ':');
            // Split makes one empty piece of an empty tuple, so the size alone would let it pass;
            // it is tested for by itself and reported as 0 components.
            if (tuple.empty() || components.size() > in_maxComponents)
            {
                in_log.LogWarning(DRUNE_LOG_NAMESPACE, CLASS_NAME, FUNCTION, "%s",
                                  CountWarning(in_wording, tuple, tuple.empty() ? 0 : components.size()).c_str());
                continue;
            }
            Info info;
            in_fill(components, info);
            // Of two tuples with the same index the later one wins. An index of "-1" becomes the
            // key 18446744073709551615.
            parsed[static_cast<uint64_t>(Number(components[0]))] = info;
        }
    }
    catch (Support::ErrorException& e)
    {
        // One bad number also costs the well-formed tuples: "1:503,2:x" adds nothing, not even
        // index 1.
        in_log.LogWarning(DRUNE_LOG_NAMESPACE, CLASS_NAME, FUNCTION, "Malformed %s pair: %s", in_wording.name,
                          DriverSupport::DSLoggerFactory::GetErrorMessageEnUS(e).GetAsUTF8().c_str());
        return;
    }
    io_info.swap(parsed);
}

} // namespace

// The order is index, status, retry time, retry flag, transport error flag. "3:503:10:1" stores
// status 503, retry time 10 and a set retry flag under 3, and leaves the transport error flag as
// it was.
void ParseHttpRespEmulationInfo(const std::string& in_text, std::map<uint64_t, DruneHTTPRespEmulationInfo>& io_info,
                                Support::ILogger& in_log)
{
    ParseTuples(in_text, io_info, in_log, 5, ListWording{"HTTPRespEmulationInfo", 32, "5"},
                [](const std::vector<std::string>& in_components, DruneHTTPRespEmulationInfo& out_info) {
                    if (Given(in_components, 1))
                    {
                        // Only the low 32 bits of the status are kept.
                        out_info.m_httpStatus = static_cast<uint32_t>(Number(in_components[1]));
                    }
                    if (Given(in_components, 2))
                    {
                        out_info.m_retryAfter = Support::NumberConverter::ConvertStringToUInt16(in_components[2], true);
                    }
                    if (Given(in_components, 3))
                    {
                        out_info.m_hasRetryAfter = Flag(in_components[3]);
                    }
                    if (Given(in_components, 4))
                    {
                        out_info.m_throwTransportError = Flag(in_components[4]);
                    }
                });
}

void ParseFetchErrEmulationInfo(const std::string& in_text, std::map<uint64_t, DruneFetchErrorEmulationInfo>& io_info,
                                Support::ILogger& in_log)
{
    ParseTuples(in_text, io_info, in_log, 3, ListWording{"FetchErrEmulationInfo", 29, "3"},
                [](const std::vector<std::string>& in_components, DruneFetchErrorEmulationInfo& out_info) {
                    if (Given(in_components, 1))
                    {
                        // Unlike the flags of the HTTP list, only 1 counts as true here; 2 gives
                        // false.
                        out_info.m_flag = 1 == Number(in_components[1]);
                    }
                    if (Given(in_components, 2))
                    {
                        // The low 32 bits, read as unsigned, name the kind.
                        const uint32_t kind = static_cast<uint32_t>(Number(in_components[2]));
                        // Kinds run from 0 to 3 and everything else becomes 1: "-1" reads as
                        // 4294967295 and so gives 1, while 4294967298 keeps only its low bits and
                        // gives 2.
                        out_info.m_kind = kind <= 3 ? static_cast<int32_t>(kind) : 1;
                    }
                });
}

} // namespace Drune
} // namespace Tavro
