#include "TestCell.h"

#include "SQLEngine/SESqlEngineException.h"
#include "Support/NumberCast.h"

namespace ETreeTesting {

bool Deliver(const TestCell& in_cell, Tavro::SQLEngine::ETDataRequest& io_request)
{
    Tavro::Support::SqlData* const data = io_request.GetSqlData();
    switch (in_cell.m_kind)
    {
    case TestCell::FAILURE:
        SETHROW(Tavro::SQLEngine::SE_ERR_DIVISION_BY_ZERO);
    case TestCell::UNTOUCHED:
        return false;
    case TestCell::NULL_VALUE:
        data->SetNull(true);
        return false;
    case TestCell::VALUE:
        break;
    }
    const Tavro::Support::SqlTypeMetadata* const type = data->GetMetadata();
    if (type->IsCharacterOrBinaryType())
    {
        // An empty value still has bytes: a null pointer would mean NULL.
        static const unsigned char NO_BYTES = 0;
        return io_request.SatisfyWith(
            in_cell.m_bytes.empty() ? &NO_BYTES : in_cell.m_bytes.data(),
            Tavro::Support::tavro_number_cast_throw<uint32_t>(in_cell.m_bytes.size(), __func__, __FILE__, __LINE__));
    }
    // Only the bytes: a producer of a value leaves the NULL flag alone.
    std::memcpy(data->GetBuffer(), in_cell.m_bytes.data(), in_cell.m_bytes.size());
    return false;
}

} // namespace ETreeTesting
