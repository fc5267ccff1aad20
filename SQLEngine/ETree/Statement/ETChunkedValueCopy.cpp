/*
 * Holds the helpers for copying values in pieces: the piece size and the truncation error.
 */
#include "SQLEngine/ETree/Statement/ETChunkedValueCopy.h"

#include "DSI/DSIDriverSingleton.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Tavro {
namespace SQLEngine {

int64_t GetPieceSizeForWriting(const Support::SqlTypeMetadata& in_type)
{
    // Only large objects are split, and only when the driver sets a positive chunk size;
    // everything else is fetched whole.
    const int32_t chunkSize = DSI::DSIDriverSingleton::m_maxRetrieveDataChunkSize;
    return (in_type.IsLOBType() && (0 < chunkSize)) ? chunkSize : ETDataRequest::RETRIEVE_ALL_DATA;
}

void ThrowRightDataTruncation(int64_t in_rowNumber, int32_t in_columnNumber)
{
    TAVROTHROW(SESqlErrorException(SESqlError(SE_ERR_RIGHT_DATA_TRUNCATION, in_rowNumber, in_columnNumber)));
}

} // namespace SQLEngine
} // namespace Tavro
