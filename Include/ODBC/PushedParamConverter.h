// Turns the pieces an application sends with SQLPutData into SQL data of the
// parameter's type and hands them to a target: the data store's query
// executor (PushParamData) or the store of values converted ahead of
// execution. One converter serves a whole execution; each value starts with
// OnNewPushedParam, which picks one of five kinds by the C and SQL types:
//
//   kind                      states (initial / receiving / complete)
//   copy                      0 / 1 / 2    bytes copied unchanged, in chunks
//   text to binary            3 / 4 / 5    hexadecimal text into a binary type
//   text re-encoded           6 / 7 / 8    text into text of another encoding
//   whole value               9 / - / 10   into a non-character, non-binary type
//   whole value to text       11 / - / 12  non-character C data into text or binary
//
// What a piece does in each state is the transition table in the source.
#pragma once

#include "ODBC/ParamValueConverter.h"
#include "ODBC/PushParamSource.h"
#include "Support/AutoPtr.h"
#include "Support/EncodingInfo.h"
#include "Support/ICU/IWStreamConverter.h"
#include "Support/TypedDataWrapper/ColumnCharacterLimit.h"
#include "Support/TypedDataWrapper/SqlCData.h"

#include <cstdint>
#include <map>
#include <optional>
#include <utility>

namespace Tavro {
namespace Support {
class SqlCDataPool;
class SqlData;
class TypeConversionInfo;
} // namespace Support

namespace DSI {
class IQueryExecutor;
} // namespace DSI

namespace ODBC {

class AppDescriptor;
class ParameterSets;
class Statement;

/// A value sent at execution: the data-store parameter set (from 1, ignored
/// rows not counted) and the parameter number (from 1).
struct PushedParamCoord
{
    uint64_t ParameterSet;
    uint16_t ParameterNumber;
};

class PushedParamConverter
{
public:
    /// Where converted data goes.
    class ConversionTarget
    {
    public:
        virtual ~ConversionTarget() = default;
        /// Null: no value was given; the parameter's default applies.
        virtual void Process(Support::SqlData* in_value) = 0;
    };

    /// The kinds, in the order of their state numbers.
    enum Kind : uint8_t
    {
        KIND_COPY,
        KIND_STRING_TO_BINARY,
        KIND_STREAMING_STRING,
        KIND_WHOLE_VALUE,
        KIND_WHOLE_VALUE_TO_STRING
    };

    PushedParamConverter(Statement& in_statement, Support::SqlCDataPool& in_pool,
                         Support::TypeConversionInfo& in_typeConversionInfo, DSI::IQueryExecutor& in_executor);
    ~PushedParamConverter();

    PushedParamConverter(const PushedParamConverter&) = delete;
    PushedParamConverter& operator=(const PushedParamConverter&) = delete;

    /// Empty C data and push-source slots for the parameters; the value
    /// converter's cache is dropped.
    void Initialize(uint16_t in_numParams);

    /// Prepares for a value of the coordinate's parameter and row; with
    /// discard the converted data is checked but handed to no target.
    void OnNewPushedParam(const PushedParamCoord& in_coord, const ParameterSets& in_sets, bool in_discard);

    /// One SQLPutData piece.
    void PutData(void* in_data, int64_t in_length, ConversionTarget& io_target);

    /// Whether a value is being received (OnNewPushedParam succeeded).
    bool IsActive() const { return m_context.has_value(); }
    /// Whether the application sent anything for the current value.
    bool HasReceivedData() const;
    /// Whether the current value is part way (pieces may follow).
    bool IsReceiving() const;
    int GetState() const { return m_state; }
    Kind GetKind() const;
    const PushedParamCoord& GetCoord() const;

    /// The parameter's push source, made from the IPD record on first use.
    PushParamSource& GetPushSource(uint16_t in_parameter);
    ParamValueConverter& GetParamValueConverter() { return m_paramValueConverter; }

    /// The largest number of bytes a value of the parameter's SQL type may
    /// take after conversion: the column size (times the code-unit size for
    /// text), or no limit when it is 0. Text sent as text is held to the
    /// column's characters instead.
    static uint64_t GetMaxBytesAfterConversionForPushedParam(const Support::SqlTypeMetadata& in_sqlType);

private:
    struct Context
    {
        PushParamSource* Source;
        PushedParamCoord Coord;
        bool Discard;
    };

    void EndCurrentValue();
    void SetUpNewValue(const PushedParamCoord& in_coord, const ParameterSets& in_sets, bool in_discard);
    Support::SqlCData& CreateOrReuseCData(uint16_t in_parameter, AppDescriptor& in_apd);
    Support::IWStreamConverter& GetStreamConverter(Support::EncodingType in_source, Support::EncodingType in_target);
    void ResetStreamConverter();

    void DoPiece(void* in_data, int64_t in_length, ConversionTarget& io_target);
    void DoWholeValue(void* in_data, int64_t in_length, ConversionTarget& io_target);
    void ProcessDefault(ConversionTarget& io_target);
    /// False when the piece was a NULL value, already handed on.
    bool CheckAndCanonicalizeLengthIndicator(const void* in_data, int64_t& io_length, ConversionTarget& io_target);
    void Hand(ConversionTarget& io_target, Support::SqlData* in_value);
    void AddConvertedBytes(uint64_t in_count);
    /// Adds a piece of converted data, counting its characters when the value
    /// is text into text.
    void AddConvertedPiece(const void* in_piece, uint64_t in_count);
    void RestartValueCount();
    void CopyPiece(const unsigned char* in_data, uint64_t in_length, ConversionTarget& io_target);
    void StringToBinaryPiece(unsigned char* in_data, uint64_t in_length, ConversionTarget& io_target);
    void StreamingStringPiece(const unsigned char* in_data, uint64_t in_length, ConversionTarget& io_target);
    [[noreturn]] void ThrowCoordError(int in_diagState, const wchar_t* in_key, int32_t in_component) const;

    Statement& m_statement;
    Support::SqlCDataPool& m_pool;
    Support::TypeConversionInfo& m_typeConversionInfo;
    DSI::IQueryExecutor& m_executor;
    std::map<std::pair<Support::EncodingType, Support::EncodingType>, Support::AutoPtr<Support::IWStreamConverter>>
        m_streamConverters;
    Support::AutoVector<Support::SqlCData> m_cData;
    ParamValueConverter m_paramValueConverter;
    Support::AutoVector<PushParamSource> m_pushSources;
    std::optional<Context> m_context;
    int m_state;

    // The current value.
    Support::SqlData* m_sqlData;
    Support::SqlCData* m_currentCData;
    Support::IWStreamConverter* m_streamConverter;
    Support::EncodingType m_ntsEncoding;
    Support::EncodingType m_appEncoding;
    uint64_t m_maxBytes;
    uint64_t m_convertedBytes;
    Support::ColumnCharacterLimit m_characterLimit;
    Support::CharacterCounter m_characterCounter;
    uint64_t m_maxChunk;
};

} // namespace ODBC
} // namespace Tavro
