// How the comparison, set-predicate and arithmetic bases prepare and clear the requests
// of their two operands.
#pragma once

#include "SQLEngine/DSIExtFunctorFactory.h"
#include "SQLEngine/ETDataRequest.h"

namespace Tavro {
namespace SQLEngine {

// A request for the whole value. A character or binary holder is given its
// buffer at once: an empty value then has bytes of length 0, as the
// collators expect, and is never mistaken for a value without buffer.
inline void PrepareOperandRequest(ETDataRequest& io_request)
{
    io_request.SetMaxSize(ETDataRequest::RETRIEVE_ALL_DATA);
    Support::SqlData* const data = io_request.GetSqlData();
    if (data->GetMetadata()->IsCharacterType() || data->GetMetadata()->IsBinaryType())
    {
        data->SetLength(1);
        data->SetLength(0);
    }
}

// Both requests of a node, handed to the driver's functor when it has one.
inline void PrepareOperandRequests(ETDataRequest& io_left, ETDataRequest& io_right,
                                   DSIExtBinaryFunctor* io_functor = nullptr)
{
    PrepareOperandRequest(io_left);
    PrepareOperandRequest(io_right);
    if (io_functor)
    {
        io_functor->SetLeftData(&io_left);
        io_functor->SetRightData(&io_right);
    }
}

// What a consumer does before each retrieval: not NULL, length 0 (a
// producer that writes no bytes for an empty value leaves it so).
inline void ClearOperandHolder(ETDataRequest& io_request)
{
    Support::SqlData* const data = io_request.GetSqlData();
    data->SetNull(false);
    data->SetLength(0);
}

} // namespace SQLEngine
} // namespace Tavro
