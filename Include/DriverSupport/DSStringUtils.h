#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Tavro {
namespace Support {
class ILogger;
} // namespace Support

namespace DriverSupport {

// Size units of settings: "b" 1, "k" 1024, "m" 1048576, "g" 1073741824, in
// either case.
typedef std::map<char, uint64_t> DSMultiplierMap;
extern const DSMultiplierMap DS_DEFAULT_MULTIPLIER_MAP;

class DSStringUtils
{
public:
    // Appends the pieces of in_text between the separators to io_pieces (not
    // cleared first), empty pieces only when in_keepEmpty: "a,,b" gives "a",
    // "b" or "a", "", "b"; "" gives nothing or one empty piece.
    static void Split(const char* in_text, char in_separator, std::vector<std::string>& io_pieces, bool in_keepEmpty);

    // Reads leading blanks, decimal digits, optional blanks and one unit
    // character (what follows it is ignored, so "10KB" is 10 K). A character
    // that is no unit keeps in_defaultMultiplier with a warning. Sets
    // out_value to the number times the multiplier and answers true; answers
    // false with a warning, out_value untouched, for an empty, malformed or
    // too large value. in_multipliers null means DS_DEFAULT_MULTIPLIER_MAP;
    // in_defaultMultiplier and every multiplier are non-zero. in_logger may
    // be null.
    static bool ParseNumericValueStrWithMiltiplier(const std::string& in_value, uint64_t in_defaultMultiplier,
                                                   uint64_t& out_value, const DSMultiplierMap* in_multipliers,
                                                   Support::ILogger* in_logger);
};

} // namespace DriverSupport
} // namespace Tavro
