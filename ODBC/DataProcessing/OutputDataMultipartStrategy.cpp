/*
 * Keeps the state common to the multipart strategies, such as the offset into the source and
 * whether more remains, and ends a value early by delivering null or throwing.
 */
#include "ODBC/OutputDataMultipartStrategy.h"

#include "ODBC/ODBCInternalException.h"
#include "ODBC/OutputDataConverter.h"
#include "ODBC/OutputDataSourceAdaptor.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlCData.h"

namespace Tavro {
namespace ODBC {

OutputDataMultipartStrategy::OutputDataMultipartStrategy(OutputDataMultipartConverter& in_converter,
                                                         int16_t in_targetType, bool in_reportTotal,
                                                         bool in_needsChildReInitialize)
    : m_converter(in_converter),
      m_source(in_converter.GetSource()),
      m_target(nullptr),
      m_targetType(in_targetType),
      m_offset(0),
      m_moreToDeliver(true),
      m_needsChildReInitialize(in_needsChildReInitialize),
      m_reportTotal(in_reportTotal)
{
}

OutputDataMultipartStrategy::~OutputDataMultipartStrategy() = default;

// Clearing the flag comes first because SetTargetNull throws when there is no indicator; the value
// then already counts as finished.
void OutputDataMultipartStrategy::DeliverNull(int64_t* out_indicator)
{
    m_moreToDeliver = false;
    m_converter.SetTargetNull(out_indicator);
}

// Covers a source that contradicts itself, such as one that reports null after part of the value
// was read.
void OutputDataMultipartStrategy::ThrowInvalidSourceData()
{
    TAVROTHROW(ODBCInternalException(Support::tavro_wstring(L"InvalidSrcData")));
}

void OutputDataMultipartStrategy::ThrowInvalidBufferLength()
{
    TAVROTHROW(ODBCInternalException(Support::tavro_wstring(L"InvalidBuffLength")));
}

} // namespace ODBC
} // namespace Tavro
