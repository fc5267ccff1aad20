#pragma once

#include "DSI/DSIColumnTypes.h"
#include "DSI/DSIParameterType.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tavro {
namespace Support {
class SqlData;
} // namespace Support

namespace SQLEngine {

class DSIExtDataEngineContext;
class DSIExtProcedure;
class ICoercionHandler;

// A dynamic parameter: a "?" of the text, a DEFAULT the parser turned into a
// marker (a static default, index 65535) or an implicit argument of a
// procedure call. The tree builder makes one per marker, in order of
// appearance, and registers it with the data-engine context. Until the
// application binds a type, the first GetMetadata infers one from where the
// marker stands; SetMetadata replaces it with the bound type.
class AEParameter : public AETerminalExprT<AEValueExpr>
{
public:
    static constexpr uint16_t STATIC_DEFAULT_INDEX = 0xFFFF;

    // The 1-based position of the marker and whether the procedure's default
    // is used. Index 0, and 65535 without the default, raise the
    // invalid-argument error. The context (never null) gives the connection's
    // literal length limits and the engine's widening switch.
    AEParameter(uint16_t in_index, bool in_useDefaultValue, DSIExtDataEngineContext* in_context);
    // Shares the input and output buffers.
    AEParameter(const AEParameter&) = default;

    AE_DECLARE_NODE_OPERATIONS();

    AE_VALUE_DOWNCAST_TO_SELF(AEParameter, GetAsParameter)

    uint16_t GetIndex() const { return m_index; }
    bool IsStaticDefault() const { return STATIC_DEFAULT_INDEX == m_index; }
    DSI::DSIParameterType GetParameterType() const { return m_parameterType; }
    // Nullable, unless the marker stands for a column of an INSERT.
    DSI::DSINullable GetNullable() const { return m_nullable; }
    // The procedure parameter the marker feeds declares a default.
    bool HasDefaultValue() const { return m_hasDefaultValue; }
    // While the value varies during execution (an execution tree is being
    // built for reuse across parameter sets), the value and the default flag
    // cannot be read: SE_ERR_CANNOT_QUERY_PARAMETER_VALUE_DURING_PASSDOWN.
    bool UseDefaultValue() const;
    void SetUseDefaultValue(bool in_useDefaultValue) { m_useDefaultValue = in_useDefaultValue; }
    // The application's bytes for the current execution, borrowed (null for
    // the SQL NULL), and their length.
    const void* GetInputData(uint32_t& out_length) const;
    void SetInputData(const void* in_data, uint32_t in_length);
    // Where an output value is written; borrowed.
    Support::SqlData* GetOutputData() const { return m_outputData; }
    void SetOutputData(Support::SqlData* in_outputData) { m_outputData = in_outputData; }
    void SetValueVariesDuringExecution(bool in_varies) { m_valueVariesDuringExecution = in_varies; }
    // Another parameter of the same index and parameter type, whatever the
    // types.
    bool IsEqual(const AENode* in_another) const override;

    // The bound type, or the one inferred on the first call. An inference
    // that meets a parent kind it cannot read raises AEInvalidAetException
    // and is tried again on the next call. A marker asked while it is an
    // argument of a call not built yet gets a type that lasts only until the
    // call is there to say what it takes.
    Support::SqlTypeMetadata* GetMetadata() override;
    // Whether the type is the one the application bound (SetMetadata), not
    // one inferred from where the marker stands.
    bool HasBoundType() const { return m_hasBoundType; }
    // Whether the marker was inferred as text of any length: its column is
    // described at the data source's text column size, and text bound to it
    // stays of any length.
    bool DescribesTextOfAnyLength() const { return m_describesTextOfAnyLength; }
    // Takes the bound type over (a null one raises the invalid-argument error
    // and the old type stays) and sizes the column from its length, which
    // must fit 32 bits (else the number-cast error, the type already taken),
    // unless text is bound to a marker inferred as text of any length: its
    // column keeps the size it was described with.
    void SetMetadata(Support::AutoPtr<Support::SqlTypeMetadata> in_metadata);

    // Types the marker that is argument in_position (0-based) of a call of
    // in_procedure, written with a return-value marker or not, from the types
    // the call expects of the procedure's declared parameters: a return-value
    // marker the procedure does not declare is an INTEGER output; any other
    // takes the declared parameter it stands for, its parameter type and its
    // name. A position without a declared parameter or expected type raises
    // AEInvalidAetException. The procedure node calls it for its arguments.
    void TypeAsProcedureArgument(size_t in_position, bool in_isWrittenWithReturnValue, DSIExtProcedure& in_procedure,
                                 const std::vector<Support::SqlTypeMetadata*>& in_expected);

    // Types the marker as the column of the INSERT it fills, at the position
    // in the INSERT's column list (or the table's columns without one).
    void TypeAsInsertTarget(AEInsert& in_insert, size_t in_position);
    // Types the marker as text of any length, as a selected marker nothing
    // types is: for the select list to call on markers it alone gives a value.
    void TypeAsTextOfAnyLength();
    // Once the statement is whole: forgets the type inferred while it was
    // built, returning it, so that the next GetMetadata infers it from the
    // whole statement; where nothing types the marker outside arithmetic it
    // is then text of any length. A bound type, one the statement gave (the
    // column of an INSERT, the select list's text) or none yet is kept, and
    // null returned.
    Support::AutoPtr<Support::SqlTypeMetadata> ForgetTypeForWholeStatement();
    // As ForgetTypeForWholeStatement, while the statement is still built.
    Support::AutoPtr<Support::SqlTypeMetadata> ForgetInferredType();

protected:
    // A marker takes no part in collation coercion.
    void InitializeColumnMetadata(DSI::DSIColumnMetadata& io_columnMetadata) override;

private:
    void InitializeMetadata();
    bool InitializeFromArgumentList();
    void InitializeFunctionArgument(AENode& in_function, const AEValueList& in_arguments);
    // The type found where the marker stands, or with none found the type
    // of a marker nothing types.
    void InitializeFromPlace(const Support::AutoPtr<Support::SqlTypeMetadata>& in_found);
    void InitializeInsertParameter(AEStatement& in_insert, const AEValueList& in_row);
    // The type of the source with its precision and scale; its length and
    // octet length widened toward the literal limits when in_widen.
    void Adopt(const Support::SqlTypeMetadata& in_source, bool in_widen, uint64_t in_length, uint64_t in_octetLength);
    void AdoptNewType(int16_t in_sqlType, bool in_isUnsigned);
    void AdoptTextOfAnyLength();
    void TakeInferredType(Support::AutoPtr<Support::SqlTypeMetadata> in_type);
    // The marker's list is not yet part of the call it is built for.
    bool IsArgumentOfCallInBuilding() const;

    DSI::DSIParameterType m_parameterType;
    const void* m_inputData;
    Support::SqlData* m_outputData;
    uint16_t m_index;
    uint32_t m_inputDataLength;
    uint32_t m_maxCharLiteralLength;
    uint32_t m_maxBinaryLiteralLength;
    DSI::DSINullable m_nullable;
    bool m_hasDefaultValue;
    bool m_useDefaultValue;
    bool m_valueVariesDuringExecution;
    bool m_isWideningOn;
    bool m_hasBoundType;
    // The inferred type was made before the marker's call was built.
    bool m_isTypeProvisional;
    // The statement gave the type (TypeAsInsertTarget, TypeAsTextOfAnyLength).
    bool m_isTypeSettled;
    // The statement is built: nothing is left to type the marker later.
    bool m_isStatementWhole;
    // Inferred as text of any length: its column is described with the data
    // source's text column size, bound text or not.
    bool m_describesTextOfAnyLength;
    // The data source's rules: whether a text type takes any length. Null
    // without a behaviour provider.
    ICoercionHandler* m_coercionHandler;
};

// Types as text of any length the markers a value of no type of its own (a
// CASE, COALESCE, NULLIF or IFNULL of markers and NULLs) passes on, and the
// value again: for an operand of "||", built before the concatenation is
// there to type it. Any other value is left as it is.
void TypeUntypedValueAsText(AEValueExpr& io_value);
// Types the markers such a value passes on again from where it now stands,
// and the value: for a comparison or IN list to call on its operands once
// they are its own, before it compares their types.
void RetypeUntypedValueInPlace(AEValueExpr& io_value);

} // namespace SQLEngine
} // namespace Tavro
