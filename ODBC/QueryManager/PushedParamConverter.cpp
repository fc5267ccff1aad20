/*
 * Converts parameter values that the application sends at execution time, whole or in pieces, and
 * hands the results to a ConversionTarget. OnNewPushedParam selects a parameter and set, then
 * PutData takes each piece. SetUpNewValue picks one of five kinds from the C and SQL types, and
 * m_state holds kind and phase as one number. PutData looks up kind, phase and piece in a table to
 * choose between converting, passing a default and throwing. The current parameter's SqlData is
 * refilled for each chunk, so a target must take what it needs inside Process.
 */
#include "ODBC/PushedParamConverter.h"

#include "DSI/DSIDriverSingleton.h"
#include "DSI/IQueryExecutor.h"
#include "ODBC/AppDescriptor.h"
#include "ODBC/AppDescriptorRecord.h"
#include "ODBC/ImplParamDescriptor.h"
#include "ODBC/ODBCInternalException.h"
#include "ODBC/ParameterSets.h"
#include "ODBC/Statement.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/ICU/IWStreamConverterFactory.h"
#include "Support/Platform.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlCDataPool.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

#include <sqlext.h>

#include <algorithm>
#include <cstring>

namespace Tavro {
namespace ODBC {

using Support::EncodingInfo;
using Support::EncodingType;
using Support::SqlData;

namespace {

// The chunk size when the driver gives none.
constexpr uint64_t DEFAULT_MAX_PUSH_CHUNK = 65532;

// The values index KIND_STATES, STREAMING_ROWS and WHOLE_ROWS, so their order is fixed by those
// tables. A streaming value reaches the complete phase only through a default or a NULL; one sent
// in pieces stays in receiving until the next value is announced.
enum Phase : uint8_t
{
    PHASE_INITIAL,
    PHASE_RECEIVING,
    PHASE_COMPLETE
};

// The state numbers of each kind (NONE: the kind has no receiving state).
constexpr int NONE = -1;
struct KindStates
{
    int m_state[3]; // by Phase
};
// The rows follow the order of PushedParamConverter::Kind, since InfoOf casts the row number to a
// Kind. State 7, for example, is text being re-encoded with a piece already received.
constexpr KindStates KIND_STATES[] = {
    {{0, 1, 2}},        // copy
    {{3, 4, 5}},        // text to binary
    {{6, 7, 8}},        // text re-encoded
    {{9, NONE, 10}},    // whole value
    {{11, NONE, 12}},   // whole value to text
};
constexpr int STATE_COUNT = 13;

// What the application sent in one SQLPutData.
enum PieceClass : uint8_t
{
    PIECE_DEFAULT,    // SQL_DEFAULT_PARAM
    PIECE_NULL,       // SQL_NULL_DATA
    PIECE_DATA,       // any other length with data
    PIECE_NO_POINTER  // any other length without data
};

} // namespace

// The transition table: for the streaming kinds (copy, text to binary, text
// re-encoded) by phase, and for the whole-value kinds by phase, then by what
// the piece is.
namespace {

// Both arrays are indexed by PieceClass. A throwing action leaves PutData before m_next is used,
// so its entry there has no effect.
struct Row
{
    uint8_t m_action[4];
    uint8_t m_next[4];
};

constexpr uint8_t A_DEFAULT = 0, A_PIECE = 1, A_WHOLE = 2, A_HY020 = 3, A_HY019 = 4;
constexpr uint8_t P_I = PHASE_INITIAL, P_R = PHASE_RECEIVING, P_C = PHASE_COMPLETE;

//                                   DEFAULT   NULL      DATA      NO_POINTER
constexpr Row STREAMING_ROWS[3] = {
    /* initial   */ {{A_DEFAULT, A_PIECE, A_PIECE, A_PIECE}, {P_C, P_C, P_R, P_R}},
    /* receiving */ {{A_HY020, A_HY020, A_PIECE, A_HY020}, {P_R, P_R, P_R, P_R}},
    /* complete  */ {{A_HY020, A_HY020, A_HY020, A_HY020}, {P_C, P_C, P_C, P_C}},
};
// A whole value is complete after its first piece, whatever that is, and a second one of any class
// raises A_HY019. The receiving row only fills the index, as NONE keeps these kinds out of that
// phase.
constexpr Row WHOLE_ROWS[3] = {
    /* initial   */ {{A_DEFAULT, A_WHOLE, A_WHOLE, A_WHOLE}, {P_C, P_C, P_C, P_C}},
    /* receiving */ {{A_HY019, A_HY019, A_HY019, A_HY019}, {P_C, P_C, P_C, P_C}},
    /* complete  */ {{A_HY019, A_HY019, A_HY019, A_HY019}, {P_C, P_C, P_C, P_C}},
};

struct StateInfo
{
    PushedParamConverter::Kind m_kind;
    Phase m_phase;
};

// Searches the table instead of computing, because the whole-value kinds have gaps. NONE cannot
// match, as negative numbers are refused first. State 10 gives the whole-value kind in its
// complete phase.
StateInfo InfoOf(int in_state)
{
    if ((in_state < 0) || (in_state >= STATE_COUNT))
    {
        TAVRO_ABORT_INVALID_ENUM(static_cast<long>(in_state));
    }
    for (size_t kind = 0; kind < sizeof(KIND_STATES) / sizeof(KIND_STATES[0]); ++kind)
    {
        for (uint8_t phase = PHASE_INITIAL; phase <= PHASE_COMPLETE; ++phase)
        {
            if (KIND_STATES[kind].m_state[phase] == in_state)
            {
                return StateInfo{static_cast<PushedParamConverter::Kind>(kind), static_cast<Phase>(phase)};
            }
        }
    }
    TAVRO_ABORT_INVALID_ENUM(static_cast<long>(in_state));
}

bool IsWholeValueKind(PushedParamConverter::Kind in_kind)
{
    return (PushedParamConverter::KIND_WHOLE_VALUE == in_kind) ||
           (PushedParamConverter::KIND_WHOLE_VALUE_TO_STRING == in_kind);
}

// For a default or a NULL the data pointer does not matter. All other lengths, SQL_NTS and invalid
// negative ones included, are sorted by the pointer alone and left for the chosen action to check.
PieceClass ClassOf(const void* in_data, int64_t in_length)
{
    if (SQL_DEFAULT_PARAM == in_length)
    {
        return PIECE_DEFAULT;
    }
    if (SQL_NULL_DATA == in_length)
    {
        return PIECE_NULL;
    }
    return (nullptr != in_data) ? PIECE_DATA : PIECE_NO_POINTER;
}

bool IsCharacterCType(int16_t in_cType)
{
    return (SQL_C_CHAR == in_cType) || (SQL_C_WCHAR == in_cType);
}

// A configured size of 0 or less means none was given. The constructor reads it once, so a later
// change does not reach an existing converter. Either way the result fits a uint32_t, which the
// casts in the SetLength calls rely on.
uint64_t MaxPushChunk()
{
    const int32_t configured = DSI::DSIDriverSingleton::m_maxPushParamDataChunkSize;
    return (configured > 0) ? static_cast<uint64_t>(configured) : DEFAULT_MAX_PUSH_CHUNK;
}

} // namespace

PushedParamConverter::PushedParamConverter(Statement& in_statement, Support::SqlCDataPool& in_pool,
                                           Support::TypeConversionInfo& in_typeConversionInfo,
                                           DSI::IQueryExecutor& in_executor)
    : m_statement(in_statement),
      m_pool(in_pool),
      m_typeConversionInfo(in_typeConversionInfo),
      m_executor(in_executor),
      m_paramValueConverter(in_statement),
      m_state(0),
      m_sqlData(nullptr),
      m_currentCData(nullptr),
      m_streamConverter(nullptr),
      m_ntsEncoding(Support::ENC_US_ASCII),
      m_appEncoding(Support::ENC_US_ASCII),
      m_maxBytes(UINT64_MAX),
      m_convertedBytes(0),
      m_maxChunk(MaxPushChunk())
{
}

PushedParamConverter::~PushedParamConverter() = default;

// Discards the cached C data and push sources and leaves an empty slot per parameter, filled on
// first use by CreateOrReuseCData and GetPushSource. The C data copy the bound record's metadata
// once, so a changed binding reaches them only after this call.
void PushedParamConverter::Initialize(uint16_t in_numParams)
{
    m_context.reset();
    m_cData.DeleteClear();
    m_cData.DeleteResize(in_numParams, nullptr);
    m_pushSources.DeleteClear();
    m_pushSources.DeleteResize(in_numParams, nullptr);
    m_paramValueConverter.Reset();
}

bool PushedParamConverter::HasReceivedData() const
{
    return IsActive() && (PHASE_INITIAL != InfoOf(m_state).m_phase);
}

bool PushedParamConverter::IsReceiving() const
{
    return IsActive() && (PHASE_RECEIVING == InfoOf(m_state).m_phase);
}

PushedParamConverter::Kind PushedParamConverter::GetKind() const
{
    return InfoOf(m_state).m_kind;
}

const PushedParamCoord& PushedParamConverter::GetCoord() const
{
    TAVRO_ASSERT(IsActive());
    return m_context->Coord;
}

PushParamSource& PushedParamConverter::GetPushSource(uint16_t in_parameter)
{
    TAVRO_ASSERT(0 != in_parameter);
    if (m_pushSources.size() < in_parameter)
    {
        m_pushSources.DeleteResize(in_parameter, nullptr);
    }
    PushParamSource* source = m_pushSources[in_parameter - 1u];
    if (nullptr == source)
    {
        ImplParamDescriptorRecord* record = m_statement.GetIPD()->GetExistingRecord(in_parameter);
        if (nullptr == record)
        {
            TAVROTHROW(ODBCInternalException(Support::tavro_wstring(L"DescRecNotFound")));
        }
        source = new PushParamSource(record);
        m_pushSources.Reset(in_parameter - 1u, source);
    }
    return *source;
}

// The SQL length counts code units for text and bytes otherwise: length 10 in UTF-16 gives 10 * 2
// = 20 bytes. A length of 0, or a product that would overflow, means no limit, given as UINT64_MAX
// rounded down to a whole unit, which for UTF-16 is UINT64_MAX - 1.
uint64_t PushedParamConverter::GetMaxBytesAfterConversionForPushedParam(const Support::SqlTypeMetadata& in_sqlType)
{
    const uint64_t size = in_sqlType.GetLengthOrIntervalPrecision();
    const bool isText = in_sqlType.IsAnyCharacterType();
    const uint64_t unit = isText ? EncodingInfo::GetNumBytesInCodeUnit(in_sqlType.GetEncoding()) : 1;
    if ((0 != size) && (size <= UINT64_MAX / unit))
    {
        return size * unit;
    }
    // No limit: the largest whole number of code units.
    return UINT64_MAX - (UINT64_MAX % unit);
}

// When the same parameter comes again for another set, its kind, C data and stream converter are
// kept and only the phase, set number, discard flag and counts start over. Any other parameter
// gets the full setup.
void PushedParamConverter::OnNewPushedParam(const PushedParamCoord& in_coord, const ParameterSets& in_sets,
                                            bool in_discard)
{
    if (IsActive() && (m_context->Coord.ParameterNumber == in_coord.ParameterNumber))
    {
        const StateInfo info = InfoOf(m_state);
        if (PHASE_INITIAL != info.m_phase)
        {
            ResetStreamConverter();
            m_state = KIND_STATES[info.m_kind].m_state[PHASE_INITIAL];
        }
        m_context->Coord.ParameterSet = in_coord.ParameterSet;
        m_context->Discard = in_discard;
        RestartValueCount();
        return;
    }
    // SetUpNewValue fills the context early, so a failure there must clear it or the converter
    // would seem ready for PutData.
    try
    {
        EndCurrentValue();
        SetUpNewValue(in_coord, in_sets, in_discard);
    }
    catch (...)
    {
        m_context.reset();
        throw;
    }
}

// Only the re-encoding kind uses a stream converter. Output still waiting in it is an internal
// error; otherwise ReInitialize makes it forget the old value, including part of a character left
// by the last piece.
void PushedParamConverter::ResetStreamConverter()
{
    if (KIND_STREAMING_STRING == InfoOf(m_state).m_kind)
    {
        TAVRO_ASSERT(nullptr != m_streamConverter);
        if (m_streamConverter->HasTargetDataLeft())
        {
            TAVROTHROW(ODBCInternalException(Support::tavro_wstring(L"FlushFailed")));
        }
        m_streamConverter->ReInitialize();
    }
}

void PushedParamConverter::EndCurrentValue()
{
    if (IsActive() && (PHASE_RECEIVING == InfoOf(m_state).m_phase))
    {
        ResetStreamConverter();
    }
    m_context.reset();
}

void PushedParamConverter::SetUpNewValue(const PushedParamCoord& in_coord, const ParameterSets& in_sets,
                                         bool in_discard)
{
    const uint16_t parameter = in_coord.ParameterNumber;
    PushParamSource& source = GetPushSource(parameter);
    // Set before the checks below, so that ThrowCoordError can name the set and parameter.
    m_context = Context{&source, in_coord, in_discard};

    AppDescriptor& apd = *m_statement.GetAPD();
    AppDescriptorRecord* record = apd.GetBoundRecord(parameter);
    TAVRO_ASSERT(nullptr != record);
    // The binding offset goes by application row, so the set number is translated first; the
    // strict mapping aborts on a number outside the sets.
    record->SetOffset(apd.GetHeader().GetBindType(), apd.GetCurrentBindOffset(),
                      in_sets.MapDSIIParameterSetToApplicationParameterSetStrict(in_coord.ParameterSet));

    const Support::SqlCTypeMetadata& c = *record->GetMetadata();
    m_sqlData = source.GetSqlData();
    const Support::SqlTypeMetadata& s = *m_sqlData->GetMetadata();
    const int16_t cType = c.GetSqlCType();
    if (!m_typeConversionInfo.CanConvertCToSql(cType, s.GetSqlType()))
    {
        ThrowCoordError(Support::DIAG_RESTRICTED_DATA_TYPE_ATTR_VIOLATION, L"DataConvNotSupported",
                        Support::ODBC_ERROR);
    }
    const bool sIsText = s.IsAnyCharacterType();
    const bool sIsTextOrBinary = s.IsCharacterOrBinaryType();
    const bool cIsText = IsCharacterCType(cType) || ((SQL_C_DEFAULT == cType) && sIsText);
    const EncodingType cEncoding = c.GetEncoding();
    const EncodingType sEncoding = s.GetEncoding();
    // The first matching test wins. Bytes for text or binary are copied; so is text whose encoding
    // already matches, or ASCII going into an ASCII-compatible encoding such as UTF-8. Text for
    // binary is converted piece by piece, and text in another encoding, say UTF-16 to UTF-8, is
    // re-encoded. Anything else bound for text or binary, such as an SQL_C_LONG, becomes a whole
    // value whose length is checked. What remains, an SQL_C_LONG for an integer column for
    // example, is a plain whole value.
    Kind kind = KIND_WHOLE_VALUE;
    m_streamConverter = nullptr;
    if ((SQL_C_BINARY == cType) && sIsTextOrBinary)
    {
        kind = KIND_COPY;
        // Raw bytes have no encoding, so SQL_NTS is measured up to the first zero byte.
        m_ntsEncoding = Support::ENC_US_ASCII;
    }
    else if (cIsText && sIsText &&
             ((cEncoding == sEncoding) ||
              ((Support::ENC_US_ASCII == cEncoding) && EncodingInfo::IsAsciiCompatible(sEncoding))))
    {
        kind = KIND_COPY;
        m_ntsEncoding = sEncoding;
    }
    else if (cIsText && s.IsBinaryType())
    {
        kind = KIND_STRING_TO_BINARY;
        m_ntsEncoding = cEncoding;
    }
    else if (cIsText && sIsText)
    {
        kind = KIND_STREAMING_STRING;
        m_ntsEncoding = cEncoding;
        m_streamConverter = &GetStreamConverter(cEncoding, sEncoding);
        TAVRO_ASSERT(!m_streamConverter->HasTargetDataLeft());
        // Converters are shared by parameters with the same pair of encodings, so each value must
        // start from a fresh state.
        m_streamConverter->ReInitialize();
    }
    else if (sIsTextOrBinary)
    {
        kind = KIND_WHOLE_VALUE_TO_STRING;
    }
    m_appEncoding = cEncoding;
    // Copying and re-encoding write straight into m_sqlData; only the kinds that go through
    // m_paramValueConverter need a C value.
    m_currentCData = ((KIND_COPY == kind) || (KIND_STREAMING_STRING == kind)) ? nullptr
                                                                               : &CreateOrReuseCData(parameter, apd);
    m_maxBytes = GetMaxBytesAfterConversionForPushedParam(s);
    m_characterLimit = Support::ColumnCharacterLimit();
    if (cIsText && sIsText && (0 != s.GetLengthOrIntervalPrecision()))
    {
        // As for bound text: the column's length counts characters, and its
        // bytes allow for the widest of them.
        m_characterLimit = Support::ColumnCharacterLimit(s.GetLengthOrIntervalPrecision(), sEncoding);
        m_maxBytes = Support::GetCharacterByteLimit(s);
    }
    // Has to follow the assignment of m_sqlData, whose encoding the character counter takes.
    RestartValueCount();
    m_state = KIND_STATES[kind].m_state[PHASE_INITIAL];
}

Support::SqlCData& PushedParamConverter::CreateOrReuseCData(uint16_t in_parameter, AppDescriptor& in_apd)
{
    if (m_cData.size() < in_parameter)
    {
        m_cData.DeleteResize(in_parameter, nullptr);
    }
    Support::SqlCData* data = m_cData[in_parameter - 1u];
    if (nullptr != data)
    {
        return *data;
    }
    const AppDescriptorRecord* record = in_apd.GetBoundRecord(in_parameter);
    if (nullptr == record)
    {
        Support::tavro_abort(__func__, __FILE__, __LINE__, "in_apd.HasRecord(in_param)");
    }
    const Support::SqlCTypeMetadata& from = *record->GetMetadata();
    Support::AutoPtr<Support::SqlCData> made = m_pool.Get(from.GetSqlCType());
    Support::SqlCTypeMetadata& to = *made->GetMetadata();
    to.SetLengthOrIntervalPrecision(from.GetLengthOrIntervalPrecision());
    to.SetPrecision(from.GetPrecision());
    to.SetScale(from.GetScale());
    to.SetEncoding(from.GetEncoding());
    data = made.Get();
    m_cData.Reset(in_parameter - 1u, made.Detach());
    return *data;
}

// A new pair gets an empty slot first. If the factory throws, the slot stays empty and the next
// request tries again.
Support::IWStreamConverter& PushedParamConverter::GetStreamConverter(EncodingType in_source, EncodingType in_target)
{
    auto& slot = m_streamConverters[std::make_pair(in_source, in_target)];
    if (slot.IsNull())
    {
        slot = Support::Platform::s_platform->GetWStreamConverterFactory()->MakeNewWStreamConverter(in_source,
                                                                                                     in_target, false);
    }
    return *slot;
}

// Take a value to be re-encoded, in state 6. A data piece selects A_PIECE and moves to state 7; an
// SQL_NULL_DATA after it selects A_HY020 and throws. m_state is written last, so a piece that
// throws leaves the phase as it was.
void PushedParamConverter::PutData(void* in_data, int64_t in_length, ConversionTarget& io_target)
{
    TAVRO_ASSERT(IsActive());
    const StateInfo info = InfoOf(m_state);
    const Row& row = IsWholeValueKind(info.m_kind) ? WHOLE_ROWS[info.m_phase] : STREAMING_ROWS[info.m_phase];
    const PieceClass piece = ClassOf(in_data, in_length);
    switch (row.m_action[piece])
    {
    case A_DEFAULT:
        ProcessDefault(io_target);
        break;
    case A_PIECE:
        DoPiece(in_data, in_length, io_target);
        break;
    case A_WHOLE:
        DoWholeValue(in_data, in_length, io_target);
        break;
    case A_HY020:
        ThrowCoordError(Support::DIAG_NULL_CONCAT, L"SendConcatDataForDefaultOrNullParam", Support::ODBC_ERROR);
    default:
        ThrowCoordError(Support::DIAG_NON_CHAR_NON_BINARY_SENT_IN_PIECES, L"SendNonCharBinaryConcatData",
                        Support::ODBC_ERROR);
    }
    const int next = KIND_STATES[info.m_kind].m_state[row.m_next[piece]];
    TAVRO_ASSERT(NONE != next);
    m_state = next;
}

// A default is passed as a null pointer, whereas a NULL goes through Hand as a SqlData marked
// null.
void PushedParamConverter::ProcessDefault(ConversionTarget& io_target)
{
    if (!m_context->Discard)
    {
        io_target.Process(nullptr);
    }
}

// With Discard set, conversion and limit checks still run as usual; just the delivery is left out.
void PushedParamConverter::Hand(ConversionTarget& io_target, SqlData* in_value)
{
    if (!m_context->Discard)
    {
        io_target.Process(in_value);
    }
}

// Returns false when the piece was a NULL, which has then been dealt with; a zero length with a
// null pointer counts as one. On true, io_length is a byte count and in_data is not null. The
// pointer is tested before SQL_NTS, because measuring a terminated string reads it.
bool PushedParamConverter::CheckAndCanonicalizeLengthIndicator(const void* in_data, int64_t& io_length,
                                                              ConversionTarget& io_target)
{
    if ((SQL_NULL_DATA == io_length) || ((0 == io_length) && (nullptr == in_data)))
    {
        m_sqlData->SetNull(true);
        Hand(io_target, m_sqlData);
        return false;
    }
    if (nullptr == in_data)
    {
        ParamValueConverter::ThrowInvalidUseOfNullPointerException(
            static_cast<int64_t>(m_context->Coord.ParameterSet), m_context->Coord.ParameterNumber);
    }
    if (SQL_NTS == io_length)
    {
        io_length = EncodingInfo::GetNullTerminatedStringLength(in_data, m_ntsEncoding);
    }
    else if (io_length < 0)
    {
        ThrowCoordError(Support::DIAG_INVALID_STR_OR_BUFFER_LENGTH, L"InvalidStrOrBuffLen", Support::ODBC_ERROR);
    }
    m_sqlData->SetNull(false);
    return true;
}

void PushedParamConverter::DoPiece(void* in_data, int64_t in_length, ConversionTarget& io_target)
{
    int64_t length = in_length;
    if (!CheckAndCanonicalizeLengthIndicator(in_data, length, io_target))
    {
        return;
    }
    auto* bytes = static_cast<unsigned char*>(in_data);
    switch (InfoOf(m_state).m_kind)
    {
    case KIND_COPY:
        CopyPiece(bytes, static_cast<uint64_t>(length), io_target);
        break;
    case KIND_STRING_TO_BINARY:
        StringToBinaryPiece(bytes, static_cast<uint64_t>(length), io_target);
        break;
    case KIND_STREAMING_STRING:
        StreamingStringPiece(bytes, static_cast<uint64_t>(length), io_target);
        break;
    default:
        TAVRO_ABORT_INVALID_ENUM(static_cast<long>(InfoOf(m_state).m_kind));
    }
}

// With the default chunk of 65532 bytes, 150000 bytes go out as 65532, 65532 and 18936. Chunks are
// cut by bytes, so one may end inside a character; m_characterCounter runs on across the cuts.
void PushedParamConverter::CopyPiece(const unsigned char* in_data, uint64_t in_length, ConversionTarget& io_target)
{
    // An empty piece still reaches the target, so that an empty value is
    // not mistaken for no value.
    uint64_t done = 0;
    do
    {
        const uint64_t chunk = std::min(in_length - done, m_maxChunk);
        m_sqlData->SetLength(static_cast<uint32_t>(chunk));
        if (0 != chunk)
        {
            std::memcpy(m_sqlData->GetBuffer(), in_data + done, static_cast<size_t>(chunk));
        }
        Hand(io_target, m_sqlData);
        AddConvertedPiece(in_data + done, chunk);
        done += chunk;
    } while (done < in_length);
}

void PushedParamConverter::StringToBinaryPiece(unsigned char* in_data, uint64_t in_length,
                                               ConversionTarget& io_target)
{
    // Two hexadecimal digits make one byte, so this is 2 for ASCII and 4 for UTF-16. The step is a
    // multiple of it, so it splits no pair of digits: for UTF-16 and a chunk of 65532, 65532 / 4 =
    // 16383, 16383 / 4 = 4095, and 4095 * 4 = 16380 bytes of text make 4095 bytes. Without the
    // lower bound of textPerByte a tiny chunk would give a step of 0 and the loop would not
    // advance.
    const uint64_t textPerByte = 2u * EncodingInfo::GetNumBytesInCodeUnit(m_appEncoding);
    // At most a chunk of binary bytes per step, in whole code units.
    const uint64_t step = std::max<uint64_t>(textPerByte, ((m_maxChunk / textPerByte) / textPerByte) * textPerByte);
    uint64_t done = 0;
    // Runs once even for an empty piece, so that an empty value reaches the target.
    do
    {
        int64_t stepLength = static_cast<int64_t>(std::min(in_length - done, step));
        m_currentCData->SetData(in_data + done);
        m_currentCData->SetOffset(0);
        m_paramValueConverter.ConvertInputParamValue(&stepLength, &stepLength, *m_currentCData,
                                                     static_cast<int64_t>(m_context->Coord.ParameterSet),
                                                     m_context->Coord.ParameterNumber, *m_sqlData, nullptr);
        Hand(io_target, m_sqlData);
        // Counts binary bytes, not the text they came from; no character limit applies to a binary
        // column.
        AddConvertedBytes(m_sqlData->GetLength());
        done += static_cast<uint64_t>(stepLength);
    } while (done < in_length);
}

void PushedParamConverter::StreamingStringPiece(const unsigned char* in_data, uint64_t in_length,
                                                ConversionTarget& io_target)
{
    if (0 == in_length)
    {
        // Nothing to re-encode, but the empty piece still reaches the
        // target, as a copied one does: a value sent as one empty piece is
        // the empty text, not a value never sent.
        m_sqlData->SetLength(0);
        Hand(io_target, m_sqlData);
        return;
    }
    const EncodingType target = m_sqlData->GetMetadata()->GetEncoding();
    const uint64_t bufferSize =
        std::min(EncodingInfo::GetMaxBytesAfterConversion(in_length + 1, m_appEncoding, target), m_maxChunk);
    m_streamConverter->SetSource(in_data, static_cast<int64_t>(in_length));
    while (m_streamConverter->HasTargetDataLeft())
    {
        // Opens the buffer to its full size for this round, since the previous round cut the
        // length to what was produced.
        m_sqlData->SetLength(static_cast<uint32_t>(bufferSize));
        m_streamConverter->SetTarget(static_cast<uint8_t*>(m_sqlData->GetBuffer()),
                                     static_cast<int64_t>(bufferSize));
        const int32_t result = m_streamConverter->Convert(false);
        const auto produced = static_cast<uint64_t>(m_streamConverter->GetTargetBytesWritten());
        // A piece holding just part of a character can produce nothing, and then nothing is handed
        // over.
        if (0 != produced)
        {
            AddConvertedPiece(m_sqlData->GetBuffer(), produced);
            m_sqlData->SetLength(static_cast<uint32_t>(produced));
            Hand(io_target, m_sqlData);
        }
        if (result < 0)
        {
            // The piece is used up; the converter keeps a character split
            // between pieces for the next one.
            break;
        }
    }
}

void PushedParamConverter::DoWholeValue(void* in_data, int64_t in_length, ConversionTarget& io_target)
{
    m_currentCData->SetData(in_data);
    m_currentCData->SetOffset(0);
    int64_t length = in_length;
    bool isDefault = false;
    if (!m_paramValueConverter.ConvertInputParamValue(&length, &length, *m_currentCData,
                                                      static_cast<int64_t>(m_context->Coord.ParameterSet),
                                                      m_context->Coord.ParameterNumber, *m_sqlData, &isDefault))
    {
        // A data-at-execution length is no length for a piece.
        ThrowCoordError(Support::DIAG_INVALID_STR_OR_BUFFER_LENGTH, L"InvalidStrOrBuffLen", Support::ODBC_ERROR);
    }
    // The running count is for pieces, so a value turned into text or bytes is compared with
    // m_maxBytes directly: 123456 sent as an integer for a single-byte text column of length 5
    // gives 6 bytes and throws. A NULL has no length to compare.
    if ((KIND_WHOLE_VALUE_TO_STRING == InfoOf(m_state).m_kind) && !m_sqlData->IsNull() &&
        (m_sqlData->GetLength() > m_maxBytes))
    {
        ThrowCoordError(Support::DIAG_STR_RIGHT_TRUNC_ERR, L"StrRightTruncErr", Support::SUPPORT_ERROR);
    }
    Hand(io_target, m_sqlData);
}

// Reaching the limit is allowed, passing it is not: with a limit of 10, pieces of 6 and 4 fit,
// while 6 and 5 make 11 and throw.
void PushedParamConverter::AddConvertedBytes(uint64_t in_count)
{
    m_convertedBytes += in_count;
    if (m_convertedBytes > m_maxBytes)
    {
        ThrowCoordError(Support::DIAG_STR_RIGHT_TRUNC_ERR, L"StrRightTruncErr", Support::SUPPORT_ERROR);
    }
}

// The byte limit allows for the widest characters and is too loose by itself: four one-byte
// characters fit the bytes of a three-character UTF-8 column, but exceed its length.
void PushedParamConverter::AddConvertedPiece(const void* in_piece, uint64_t in_count)
{
    AddConvertedBytes(in_count);
    if (m_characterLimit.IsExceededByPiece(m_characterCounter, in_piece, in_count))
    {
        ThrowCoordError(Support::DIAG_STR_RIGHT_TRUNC_ERR, L"StrRightTruncErr", Support::SUPPORT_ERROR);
    }
}

// Both counts span all pieces of one value, so they start over for each set.
void PushedParamConverter::RestartValueCount()
{
    m_convertedBytes = 0;
    m_characterCounter = Support::CharacterCounter(m_sqlData->GetMetadata()->GetEncoding());
}

// Without a current value both numbers are -1. The row reported is the data store's set number,
// not the application's row.
void PushedParamConverter::ThrowCoordError(int in_diagState, const wchar_t* in_key, int32_t in_component) const
{
    const int64_t row = m_context.has_value() ? static_cast<int64_t>(m_context->Coord.ParameterSet) : -1;
    const int32_t column = m_context.has_value() ? static_cast<int32_t>(m_context->Coord.ParameterNumber) : -1;
    TAVROTHROW(Support::ErrorException(static_cast<Support::DiagState>(in_diagState), in_component,
                                       Support::tavro_wstring(in_key), row, column));
}

} // namespace ODBC
} // namespace Tavro
