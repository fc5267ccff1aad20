/*
 * Converts chosen columns of the operand's rows to the type the caller asks for. Each column may
 * have a request of its own, typed by the metadata given to the constructor: the operand's value
 * is read into it and then converted into the caller's data. A column without metadata is read
 * straight into the caller's request. Cursor calls go to the operand unchanged, and the converters
 * are made at a column's first read and kept for later rows.
 */
#include "SQLEngine/ETree/Relational/ETRelationalConvert.h"

#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/SingletonWrapperT.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/TypedDataWrapper/ISqlToSqlConverter.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlData.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/Relational/ETRelationalConvert.cpp";

} // namespace

ET_DEFINE_NODE_OPERATIONS(ETRelationalConvert, ET_NT_RX_CONVERT, VisitRelationalConvert)

ETRelationalConvert::ETRelationalConvert(const std::vector<Support::SqlTypeMetadata*>& in_metadata,
                                         Support::AutoPtr<ETRelationalExpr> in_input,
                                         Support::IWarningListener* in_warningListener)
    : ETUnaryRelationalExpr(std::move(in_input)), m_warningListener(in_warningListener)
{
    // One entry per column is expected, with null for a column that needs no conversion.
    TAVRO_ASSERT(!in_metadata.empty());
    // A relation's columns are numbered in 16 bits.
    TAVRO_ASSERT(in_metadata.size() <= UINT16_MAX);
    m_dataRequests.reserve(in_metadata.size());
    for (Support::SqlTypeMetadata* const type : in_metadata)
    {
        Support::AutoPtr<ETDataRequest> request;
        if (nullptr != type)
        {
            request.Attach(new ETDataRequest(type, true));
            request->SetMaxSize(ETDataRequest::RETRIEVE_ALL_DATA);
        }
        // A column without a type gets an empty pointer rather than no entry, so both vectors can
        // be indexed by column number.
        m_dataRequests.push_back(std::move(request));
    }
    m_converters.resize(in_metadata.size());
}

ETRelationalConvert::~ETRelationalConvert() = default;

void ETRelationalConvert::Open(const Context& in_context)
{
    m_operand->Open(in_context);
}

void ETRelationalConvert::Close()
{
    m_operand->Close();
}

void ETRelationalConvert::Reset()
{
    m_operand->Reset();
}

bool ETRelationalConvert::IsOpen()
{
    return m_operand->IsOpen();
}

bool ETRelationalConvert::DoMove(const ETMoveRequest& in_request)
{
    return m_operand->Move(in_request);
}

uint16_t ETRelationalConvert::GetColumnCount()
{
    // Lossless, as the constructor holds the count to UINT16_MAX.
    return static_cast<uint16_t>(m_dataRequests.size());
}

DSI::IColumn* ETRelationalConvert::GetColumn(uint16_t in_column)
{
    return m_operand->GetColumn(in_column);
}

bool ETRelationalConvert::GetRowCount(uint64_t& out_rowCount)
{
    return m_operand->GetRowCount(out_rowCount);
}

bool ETRelationalConvert::IsOffsetSupported()
{
    return m_operand->IsOffsetSupported();
}

bool ETRelationalConvert::RetrieveData(uint16_t in_column, ETDataRequest& io_request)
{
    if (in_column >= m_dataRequests.size())
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    ETDataRequest* const own = m_dataRequests[in_column].Get();
    if (nullptr == own)
    {
        return m_operand->RetrieveData(in_column, io_request);
    }
    Support::SqlData* const source = own->GetSqlData();
    // The buffer serves row after row, so a NULL or a length left by the previous row has to be
    // cleared before the operand writes to it.
    source->SetNull(false);
    source->SetLength(0);
    // The offset and size the caller asks for are applied to the value before its conversion, not
    // to the converted one.
    own->SetOffset(io_request.GetOffset());
    own->SetMaxSize(io_request.GetMaxSize());
    // Whether more remains is the operand's answer about the unconverted value; it is returned as
    // such after the conversion.
    const bool hasMore = m_operand->RetrieveData(in_column, *own);

    Support::SqlData* const target = io_request.GetSqlData();
    Support::AutoPtr<Support::ISqlToSqlConverter>& converter = m_converters[in_column];
    // The converter is made for the types of this first source and target and used for every later
    // row, so a caller must keep asking for a column in the same type.
    if (converter.IsNull())
    {
        converter = Support::SingletonWrapperT<Support::SqlConverterFactory>::GetInstance()->CreateNewSqlToSqlConverter(
            *source, *target, m_warningListener);
    }
    Support::AutoPtr<Support::ConversionResult> result = converter->Convert(*source, *target);
    // No result means there is nothing to report. Otherwise Detach gives the result away to the
    // check, which gets the warning listener too.
    if (!result.IsNull())
    {
        Support::ConversionUtilities::CheckConversionResult(m_warningListener, result.Detach(), 0, 0);
    }
    return hasMore;
}

bool ETRelationalConvert::MarkCell(uint16_t)
{
    // False for every column, including those passed through unconverted.
    return false;
}

} // namespace SQLEngine
} // namespace Tavro
