/*
 * Buffers converted parameter values, one byte stream per parameter, to be read back row by row.
 * AddConvertedValue adds one entry, AppendDataToPreviouslyAddedConvertedValue lengthens the last,
 * and GetNextConvertedValue or SkipNextConvertedValue consumes them in the order added. An entry
 * is a flag byte, then for a value its bytes, preceded by a four-byte length if the stream is
 * variable. Context::Length tells the layouts apart: 0 for variable, the common size for fixed,
 * unset until a fixed stream gets its first value. Parameters have separate read positions, but no
 * row of a parameter can be passed over without a skip.
 */
#include "ODBC/PreConvertedPushedParameterData.h"

#include "ODBC/AppDescriptor.h"
#include "ODBC/AppDescriptorRecord.h"
#include "ODBC/ImplParamDescriptor.h"
#include "ODBC/ImplParamDescriptorRecord.h"
#include "ODBC/Statement.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <sqlext.h>

#include <cstring>

namespace Tavro {
namespace ODBC {

namespace {

enum EntryFlag : uint8_t
{
    FLAG_VALUE = 0,
    FLAG_NULL = 1,
    FLAG_NO_VALUE = 2
};

// Copied as bytes because an entry can start at any offset, where a uint32_t may be misaligned.
// The order is the machine's own, as ReadValueLength reads it back the same way.
void AppendLength(std::vector<unsigned char>& io_data, uint32_t in_length)
{
    unsigned char bytes[sizeof(in_length)];
    std::memcpy(bytes, &in_length, sizeof(in_length));
    io_data.insert(io_data.end(), bytes, bytes + sizeof(in_length));
}

void AppendBytes(std::vector<unsigned char>& io_data, const Support::SqlData& in_value)
{
    const auto* bytes = static_cast<const unsigned char*>(const_cast<Support::SqlData&>(in_value).GetBuffer());
    if (0 != in_value.GetLength())
    {
        io_data.insert(io_data.end(), bytes, bytes + in_value.GetLength());
    }
}

} // namespace

PreConvertedPushedParameterData::PreConvertedPushedParameterData(uint16_t in_numParams) : m_contexts(in_numParams) {}

// Opens streams only for input parameters that ShouldQENHandlePushedParams accepts. For the others
// HasContext stays false, and the calls that add or read values assert on it.
PreConvertedPushedParameterData::PreConvertedPushedParameterData(Statement& in_statement, uint16_t in_numParams)
    : PreConvertedPushedParameterData(in_numParams)
{
    ImplParamDescriptor& ipd = *in_statement.GetIPD();
    AppDescriptor& apd = *in_statement.GetAPD();
    for (uint16_t parameter = 1; (parameter <= in_numParams) && (0 != parameter); ++parameter)
    {
        const ImplParamDescriptorRecord* ipdRecord = ipd.GetExistingRecord(parameter);
        const AppDescriptorRecord* apdRecord = apd.GetBoundRecord(parameter);
        if ((nullptr == ipdRecord) || (nullptr == apdRecord))
        {
            continue;
        }
        const int16_t direction = ipdRecord->GetParameterType();
        const Support::SqlTypeMetadata& sqlType = *ipdRecord->GetMetadata();
        if (((SQL_PARAM_INPUT == direction) || (SQL_PARAM_INPUT_OUTPUT == direction)) &&
            Statement::ShouldQENHandlePushedParams(sqlType, *apdRecord->GetMetadata()))
        {
            OpenStream(parameter, sqlType.IsCharacterOrBinaryType());
        }
    }
}

// emplace replaces an earlier stream together with its unread entries.
void PreConvertedPushedParameterData::OpenStream(uint16_t in_parameter, bool in_isVariable)
{
    TAVRO_ASSERT((0 != in_parameter) && (in_parameter <= m_contexts.size()));
    Context& context = m_contexts[in_parameter - 1u].emplace();
    if (in_isVariable)
    {
        context.Length = 0;
    }
}

bool PreConvertedPushedParameterData::HasContext(uint16_t in_parameter) const
{
    return (0 != in_parameter) && (in_parameter <= m_contexts.size()) && m_contexts[in_parameter - 1u].has_value();
}

PreConvertedPushedParameterData::Context& PreConvertedPushedParameterData::ContextOf(uint16_t in_parameter)
{
    TAVRO_ASSERT(HasContext(in_parameter));
    return *m_contexts[in_parameter - 1u];
}

const PreConvertedPushedParameterData::Context& PreConvertedPushedParameterData::GetContext(
    uint16_t in_parameter) const
{
    TAVRO_ASSERT(HasContext(in_parameter));
    return *m_contexts[in_parameter - 1u];
}

// A null in_value records that no value was given, as distinct from a NULL value. The text abc
// takes 1 + 4 + 3 = 8 bytes in a variable stream, a four-byte integer 1 + 4 = 5 in a fixed one.
// Values of a fixed stream must all have the size of the first.
void PreConvertedPushedParameterData::AddConvertedValue(uint16_t in_parameter, const Support::SqlData* in_value)
{
    Context& context = ContextOf(in_parameter);
    // Taken before anything is added, so that LastValueOffset points at the entry's flag.
    const size_t start = context.Data.size();
    if (nullptr == in_value)
    {
        context.Data.push_back(FLAG_NO_VALUE);
    }
    else if (in_value->IsNull())
    {
        context.Data.push_back(FLAG_NULL);
    }
    else
    {
        if (!context.Length.has_value())
        {
            context.Length = in_value->GetLength();
        }
        TAVRO_ASSERT(!*context.Length || (in_value->GetLength() == *context.Length));
        context.Data.push_back(FLAG_VALUE);
        if (0 == *context.Length)
        {
            AppendLength(context.Data, in_value->GetLength());
        }
        AppendBytes(context.Data, *in_value);
    }
    context.LastValueOffset = start;
}

// Works because the last entry ends the stream: its length is patched in place and the new bytes
// go at the end. Appending de to abc changes the length from 3 to 5 and the entry from 8 to 10
// bytes.
void PreConvertedPushedParameterData::AppendDataToPreviouslyAddedConvertedValue(uint16_t in_parameter,
                                                                              const Support::SqlData& in_more,
                                                                              int64_t in_parameterSet)
{
    Context& context = ContextOf(in_parameter);
    TAVRO_ASSERT(context.LastValueOffset < context.Data.size());
    if (FLAG_VALUE != context.Data[context.LastValueOffset])
    {
        // A NULL or a default takes no further piece; refusing keeps exactly
        // one entry per row.
        TAVROTHROW(Support::ErrorException(Support::DIAG_NULL_CONCAT, Support::ODBC_ERROR,
                                           Support::tavro_wstring(L"SendConcatDataForDefaultOrNullParam"),
                                           in_parameterSet, static_cast<int32_t>(in_parameter)));
    }
    TAVRO_ASSERT(context.Length.has_value());
    TAVRO_ASSERT(0 == *context.Length);
    if (in_more.IsNull())
    {
        return;
    }
    const size_t lengthAt = context.LastValueOffset + 1;
    uint32_t length = 0;
    std::memcpy(&length, context.Data.data() + lengthAt, sizeof(length));
    TAVRO_ASSERT(length <= UINT32_MAX - in_more.GetLength());
    length += in_more.GetLength();
    std::memcpy(context.Data.data() + lengthAt, &length, sizeof(length));
    AppendBytes(context.Data, in_more);
}

uint8_t PreConvertedPushedParameterData::ReadFlag(Context& io_context)
{
    TAVRO_ASSERT(io_context.ReadIndex < io_context.Data.size());
    const uint8_t flag = io_context.Data[io_context.ReadIndex++];
    if (flag > FLAG_NO_VALUE)
    {
        Support::tavro_abort(__func__, __FILE__, __LINE__, "Invalid flag value %d", static_cast<int>(flag));
    }
    return flag;
}

// Moves past the length prefix but not the value's bytes, which the caller must add to ReadIndex
// itself.
uint32_t PreConvertedPushedParameterData::ReadValueLength(Context& io_context)
{
    TAVRO_ASSERT(io_context.Length.has_value());
    uint32_t length = *io_context.Length;
    if (0 == length)
    {
        TAVRO_ASSERT(io_context.ReadIndex + sizeof(length) <= io_context.Data.size());
        std::memcpy(&length, io_context.Data.data() + io_context.ReadIndex, sizeof(length));
        io_context.ReadIndex += sizeof(length);
    }
    TAVRO_ASSERT(io_context.ReadIndex + length <= io_context.Data.size());
    return length;
}

// Returns false when no value was given, leaving io_target untouched; a NULL returns true.
bool PreConvertedPushedParameterData::GetNextConvertedValue(uint16_t in_parameter, Support::SqlData& io_target)
{
    Context& context = ContextOf(in_parameter);
    const uint8_t flag = ReadFlag(context);
    if (FLAG_NO_VALUE == flag)
    {
        return false;
    }
    if (FLAG_NULL == flag)
    {
        io_target.SetNull(true);
        return true;
    }
    // The target may still be marked NULL from an earlier row.
    io_target.SetNull(false);
    TAVRO_ASSERT(context.Length.has_value());
    const bool isVariable = (0 == *context.Length);
    const uint32_t length = ReadValueLength(context);
    // The length is set before the buffer is fetched and filled. A fixed value leaves the target's
    // length alone, so that must already be large enough.
    if (isVariable)
    {
        io_target.SetLength(length);
    }
    TAVRO_ASSERT(length <= io_target.GetLength());
    if (0 != length)
    {
        std::memcpy(io_target.GetBuffer(), context.Data.data() + context.ReadIndex, length);
    }
    context.ReadIndex += length;
    return true;
}

// Consumes one entry without a target, keeping the stream in step with the rows. NULL and absent
// values are just a flag, so reading it is enough.
void PreConvertedPushedParameterData::SkipNextConvertedValue(uint16_t in_parameter)
{
    Context& context = ContextOf(in_parameter);
    if (FLAG_VALUE == ReadFlag(context))
    {
        context.ReadIndex += ReadValueLength(context);
    }
}

} // namespace ODBC
} // namespace Tavro
