#include "SQLEngine/ETree/Value/ScalarFunctions/ETRandFns.h"

#include "ETNumericFnSupport.h"
#include "Support/CriticalSection.h"
#include "Support/CriticalSectionLock.h"

#include <cstdlib>

namespace Tavro {
namespace SQLEngine {

using namespace ScalarFnImpl;

namespace {

// The generator yields 0 to RAND_MAX, 2147483647 here.
constexpr double RAND_SCALE = 2147483647.0;

// One lock for every RAND node of the process, made on first use.
Support::CriticalSection& RandLock()
{
    static Support::CriticalSection s_lock;
    return s_lock;
}

double Draw()
{
    Support::CriticalSectionLock lock(RandLock());
    return static_cast<double>(std::rand()) / RAND_SCALE;
}

double DrawSeeded(int in_seed)
{
    Support::CriticalSectionLock lock(RandLock());
    std::srand(static_cast<unsigned int>(in_seed));
    return static_cast<double>(std::rand()) / RAND_SCALE;
}

} // namespace

Support::tavro_wstring ETRand0Fn::GetLogString() const
{
    return Support::tavro_wstring(L"ETRand0Fn");
}

void ETRand0Fn::Open()
{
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
