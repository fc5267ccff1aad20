// Values an application sent at execution (SQLParamData/SQLPutData) for
// parameters whose values the ODBC layer converts itself, kept until the
// data store executes: one byte stream per parameter, one entry per row in
// row order, read back strictly forward. An entry is a flag byte (0 value,
// 1 NULL, 2 no value: the parameter's default), then for a value its
// 4-byte length in host order when values vary in length, then its bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace Tavro {
namespace Support {
class SqlData;
} // namespace Support

namespace ODBC {

class Statement;

class PreConvertedPushedParameterData
{
public:
    struct Context
    {
        std::vector<unsigned char> Data;
        size_t ReadIndex = 0;
        size_t LastValueOffset = 0;
        // Absent: fixed-length values, length not known yet; 0: each value
        // carries its own length; otherwise every value's length.
        std::optional<uint32_t> Length;
    };

    /// A stream for every input or input-output parameter whose values
    /// sent at execution the ODBC layer converts itself.
    PreConvertedPushedParameterData(Statement& in_statement, uint16_t in_numParams);

    /// Empty slots; streams are opened with OpenStream.
    explicit PreConvertedPushedParameterData(uint16_t in_numParams);

    /// Opens the parameter's stream; values vary in length when in_isVariable.
    void OpenStream(uint16_t in_parameter, bool in_isVariable);

    /// Whether the parameter has a stream.
    bool HasContext(uint16_t in_parameter) const;

    /// One entry: the value, NULL when it is NULL, or no value (null pointer).
    void AddConvertedValue(uint16_t in_parameter, const Support::SqlData* in_value);

    /// More bytes of the last entry (a further piece), for values that carry
    /// their own length. An entry that is NULL or no value takes no piece:
    /// HY020 "SendConcatDataForDefaultOrNullParam" for the set and parameter.
    void AppendDataToPreviouslyAddedConvertedValue(uint16_t in_parameter, const Support::SqlData& in_more,
                                                   int64_t in_parameterSet = -1);

    /// Reads the next entry into the target; false for a no-value entry.
    bool GetNextConvertedValue(uint16_t in_parameter, Support::SqlData& io_target);
    void SkipNextConvertedValue(uint16_t in_parameter);

    const Context& GetContext(uint16_t in_parameter) const;

private:
    Context& ContextOf(uint16_t in_parameter);
    /// Walks past the flag of the next entry; the bytes of its value, when it
    /// has one, start at the read index afterwards.
    uint8_t ReadFlag(Context& io_context);
    uint32_t ReadValueLength(Context& io_context);

    std::vector<std::optional<Context>> m_contexts;
};

} // namespace ODBC
} // namespace Tavro
