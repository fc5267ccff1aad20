#pragma once

#include "SQLEngine/Materializer/ETMaterializer.h"

namespace Tavro {
namespace SQLEngine {

// The engine's own materializer, which the executor creates by default and
// from which a driver derives its own. It builds every node kind; the kinds
// whose building has not come yet are refused with SE_ERR_OPT_FEAT_NOT_IMPL
// naming their operation.
class ETTavroMaterializer : public ETMaterializer
{
public:
    explicit ETTavroMaterializer(DSIExtExecutorContext* in_executorContext);
    ~ETTavroMaterializer() override;

#define ET_DECLARE_TAVRO_OPERATION(Kind, Class, Visit, Operation) \
    ET_MATERIALIZER_SIGNATURE(Kind, Class, Operation) override;
    ET_MATERIALIZER_OPERATIONS(ET_DECLARE_TAVRO_OPERATION)
#undef ET_DECLARE_TAVRO_OPERATION
};

} // namespace SQLEngine
} // namespace Tavro
