// The platform and typed-data services around one execution-tree
// benchmark's work.
#pragma once

#include "Support/Platform.h"
#include "typed_data_singletons.h"

namespace FerrowBench {

template <class Work>
void WithEngine(Work in_work)
{
    Tavro::Support::Platform::InitializePlatform();
    {
        FerrowTest::TypedDataSingletons singletons;
        in_work();
    }
    Tavro::Support::Platform::UninitializePlatform();
}

} // namespace FerrowBench
