/*
 * Wraps a driver's scalar function and its argument list as a value node. The function object owns
 * the result type and is shared by copies of the node. UpdateMetadata reports the argument types
 * to it and takes up the result type again if the function says so.
 */
#include "SQLEngine/AETree/Value/AEScalarFn.h"

namespace Tavro {
namespace SQLEngine {

using Support::tavro_wstring;

namespace {

const char* const CUSTOM_SCALAR_FN_SOURCE_PATH = "AETree/Value/AECustomScalarFn";

} // namespace

AECustomScalarFn::AECustomScalarFn(Support::SharedPtr<DSIExtScalarFunction> in_function,
                                   Support::AutoPtr<AEValueList> in_arguments)
    : AEDriverTypedValueT<AEFunctionCallExpr>(std::move(in_arguments), CUSTOM_SCALAR_FN_SOURCE_PATH),
      m_name(""),
      m_function(std::move(in_function))
{
    // The arguments have already been moved into the base; the function must be checked before its
    // name and type are read.
    if (m_function.IsNull())
    {
        SETHROW_INVALID_ARG_IN(CUSTOM_SCALAR_FN_SOURCE_PATH);
    }
    m_function->GetName(m_name);
    BindDriverType(m_function->GetMetadata(), "AECustomScalarFn", CUSTOM_SCALAR_FN_SOURCE_PATH, __LINE__);
}

AECustomScalarFn::AECustomScalarFn(const AECustomScalarFn& in_other)
    : AEDriverTypedValueT<AEFunctionCallExpr>(in_other), m_name(in_other.m_name), m_function(in_other.m_function)
{
    // Both nodes use one function object, so the copy points at that object's type.
    PointAtDriverType(m_function->GetMetadata());
}

AE_DEFINE_NODE_OPERATIONS_BUT_LOG(AECustomScalarFn, AE_NT_VX_CUSTOM_SCALAR_FN, VisitCustomScalarFn)

tavro_wstring AECustomScalarFn::GetLogString() const { return tavro_wstring("AECustomScalarFn: ") + m_name; }

void AECustomScalarFn::UpdateMetadata(DSIExtDataEngineContext&)
{
    std::vector<Support::SqlTypeMetadata*> argumentTypes;
    // A call without arguments still notifies the function, with an empty list.
    if (HasArguments())
    {
        AEValueList* arguments = GetArguments();
        argumentTypes.reserve(arguments->GetChildCount());
        for (size_t index = 0; index < arguments->GetChildCount(); ++index)
        {
            argumentTypes.push_back(arguments->GetChild(index)->GetAsValueExpr()->GetMetadata());
        }
    }
    // A true result means the type has to be read again. The column size is derived from it, so
    // the pointer is refreshed first and the size after it.
    if (m_function->NotifyArgumentMetadata(argumentTypes, false))
    {
        PointAtDriverType(m_function->GetMetadata());
        SizeColumnFromDriverType("AECustomScalarFn", CUSTOM_SCALAR_FN_SOURCE_PATH, __LINE__);
    }
}

bool AECustomScalarFn::IsEqual(const AENode* in_another) const
{
    TAVRO_ASSERT(in_another);
    if (AE_NT_VX_CUSTOM_SCALAR_FN != in_another->GetNodeType())
    {
        return false;
    }
    const AECustomScalarFn* another = static_cast<const AECustomScalarFn*>(in_another);
    // Compares the name and the number of input types the function declares, not the argument
    // expressions.
    return (m_name == another->m_name) &&
           (m_function->GetInputMetadata().size() == another->m_function->GetInputMetadata().size());
}

} // namespace SQLEngine
} // namespace Tavro
