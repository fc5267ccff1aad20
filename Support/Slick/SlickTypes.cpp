// The column-type tables shared by the encoder and the decoder.
#include "Support/Slick/Slick.h"

namespace Tavro
{
namespace Support
{
const char* const slick_type_names[SLICK_TYPE_COUNT] = {"ETC", "I08", "I16", "I32", "I64", "DBL",
                                                        "U08", "U16", "U32", "U64", "FLT"};
const uint8_t slick_type_width[SLICK_TYPE_COUNT] = {0, 1, 2, 4, 8, 8, 1, 2, 4, 8, 4};
const uint8_t slick_type_store[SLICK_TYPE_COUNT] = {0, 4, 4, 4, 8, 8, 4, 4, 4, 8, 4};
const uint8_t slick_type_offset[SLICK_TYPE_COUNT] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
} // namespace Support
} // namespace Tavro
