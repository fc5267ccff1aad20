/*
 * Supplies random doubles in two forms. The form without arguments draws once in Open and repeats
 * that number for every row until it is opened again. The form with a seed computes a number from
 * the seed of each row, and a NULL seed gives NULL.
 */
#include "SQLEngine/ETree/Value/ScalarFunctions/ETRandFns.h"

#include "ETNumericFnSupport.h"
#include "Support/DriverRandom.h"

namespace Tavro {
namespace SQLEngine {

using namespace ScalarFnImpl;

namespace {

// The driver's own generator: the application's rand() sequence is not
// ours to seed or draw from.
constexpr double RAND_SCALE = static_cast<double>(Support::DriverRandom::MAX_VALUE);

double Draw()
{
    // Dividing by the generator's maximum itself means that a draw of MAX_VALUE gives exactly 1.0.
    return static_cast<double>(Support::DriverRandom::Next()) / RAND_SCALE;
}

double DrawSeeded(int in_seed)
{
    // A negative seed wraps in the cast, so -1 is passed as 4294967295.
    return static_cast<double>(Support::DriverRandom::FirstForSeed(static_cast<uint32_t>(in_seed))) / RAND_SCALE;
}

} // namespace

Support::tavro_wstring ETRand0Fn::GetLogString() const
{
    return Support::tavro_wstring(L"ETRand0Fn");
}

void ETRand0Fn::Open()
{
    // Drawn here rather than in RetrieveData, which would give each row, and each repeated read, a
    // new number.
    m_value = Draw();
}

bool ETRand0Fn::RetrieveData(ETDataRequest& io_request)
{
    ResultOf<double>(io_request) = m_value;
    return false;
}

ETRand1Fn::ETRand1Fn(std::vector<Support::SqlTypeMetadata*>& in_metadata, Support::AutoPtr<ETValueList> in_arguments)
    : ETUnaryFnT<int>(in_metadata, std::move(in_arguments))
{
}

Support::tavro_wstring ETRand1Fn::GetLogString() const
{
    return Support::tavro_wstring(L"ETRand1Fn");
}

bool ETRand1Fn::RetrieveData(ETDataRequest& io_request)
{
    return Deliver<double>(FetchArguments(), io_request, [this] { return DrawSeeded(*m_value); });
}

} // namespace SQLEngine
} // namespace Tavro
