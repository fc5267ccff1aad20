// A statement's implementation parameter descriptor (IPD): one record per
// parameter number with the parameter's SQL type, direction, name and
// nullability. It answers the descriptor functions, and it is the bridge to
// the data store's query executor: the executor registers the parameters it
// found through the IParameterManager face while the IPD is populated, or
// reads and adjusts the ones the application described through the
// IParameterModifier face.
#pragma once

#include "DSI/IParameterManager.h"
#include "DSI/IParameterModifier.h"
#include "ODBC/Descriptor.h"
#include "ODBC/ImplParamDescriptorRecord.h"
#include "Support/AutoPtr.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace DSI {
class IParameterSource;
class IQueryExecutor;
} // namespace DSI

namespace ODBC {

class ExecuteParamSource;
class Statement;

class ImplParamDescriptor : public Descriptor, public DSI::IParameterManager, public DSI::IParameterModifier
{
public:
    /// Shares the statement's lock and connection.
    ImplParamDescriptor(void* in_handle, Support::SharedPtr<Support::IMessageSource> in_messageSource,
                        Support::ILogger* in_log, Statement* in_statement);
    ~ImplParamDescriptor() override;

    void GetField(Support::IWarningListener* in_listener, uint16_t in_record, int16_t in_field, void* out_value,
                  int32_t in_bufferLength, int32_t* out_length, bool in_lengthsInChars) const override;
    void SetField(uint16_t in_record, int16_t in_field, void* in_value, int32_t in_length) override;
    bool DynamicHasRecord(uint16_t in_record) const override;
    void DropRecord(uint16_t in_record) override;
    void SetDescField(uint16_t in_record, int16_t in_field, void* in_value, int32_t in_length) override;
    void CopyDesc(const Descriptor* in_source) override;
    void GetRecord(Support::IWarningListener* in_listener, uint16_t in_record, void* out_name, int16_t in_bufferLength,
                   int16_t* out_nameLength, int16_t* out_type, int16_t* out_subType, int64_t* out_length,
                   int16_t* out_precision, int16_t* out_scale, int16_t* out_nullable) const override;
    void SetRecord(uint16_t in_record, int16_t in_type, int16_t in_subType, int64_t in_length, int16_t in_precision,
                   int16_t in_scale, void* in_data, int64_t* in_octetLengthPtr, int64_t* in_indicatorPtr) override;
    void RejectReadOnlyField(int16_t in_field) const override;
    bool IsSupportedHeaderField(int16_t in_field) const override;

    /// Only while PopulateParameters runs; a number beyond the count raises
    /// it. The source stays the IPD's until PopulateParameters returns.
    DSI::IParameterSource* RegisterParameter(uint16_t in_parameterNumber) override;
    /// Null for a number without a record; nothing is created.
    DSI::IParameterSource* GetParameter(uint16_t in_parameterNumber) override;

    /// Whether the data store described the parameter as text of any length
    /// (DSI_UNBOUNDED_TEXT_PARAMETER_LENGTH) when the statement was last
    /// prepared; the application's binding does not change it.
    bool IsDescribedAsUnboundedText(uint16_t in_parameterNumber) const;
    /// A field of the parameter as the data store described it when the
    /// statement was last prepared, whatever the application bound or set
    /// since; where it described none (no automatic IPD, a direct execution)
    /// the record's field as GetField reads it.
    void GetDescribedField(uint16_t in_record, int16_t in_field, void* out_value, int32_t in_bufferLength) const;
    /// A new statement text: the earlier description goes.
    void ForgetDescribedParameters();

    /// The record, created when its slot is empty or beyond the records.
    /// The caller holds the lock.
    ImplParamDescriptorRecord* FindOrCreateRecord(uint16_t in_record);
    /// The record or the default one for an empty slot; 07009 beyond.
    const ImplParamDescriptorRecord* GetRecordOrDefault(uint16_t in_record) const;
    /// The record, null for an empty or missing slot.
    ImplParamDescriptorRecord* GetExistingRecord(uint16_t in_record) const;

    /// The executor describes the prepared statement's parameters.
    void PopulateParameters(DSI::IQueryExecutor* in_executor);
    /// The executor reads or adjusts the parameters the application described.
    void UpdateParameters(DSI::IQueryExecutor* in_executor);
    /// Every record gone, count 0.
    void DropRecords();
    /// 07002 unless the count reaches in_count and records 1 to in_count exist.
    void CheckSequentialRecords(uint16_t in_count) const;
    /// An execution's source for the record, owned by the caller.
    Support::AutoPtr<ExecuteParamSource> MakeNewExecuteParamSource(uint16_t in_record, bool in_isInput);

private:
    void CheckRecordNotBookmark(uint16_t in_record) const;
    bool IsCustomFieldOfRecord(uint16_t in_record, int16_t in_field) const;
    void FinishDescribing();
    // ODBC 2.x applications read the date and time types by their old codes.
    void AdaptConciseType(int16_t in_field, void* io_value) const;
    // Null where the data store described no such parameter.
    const ImplParamDescriptorRecord* GetDescribedRecord(uint16_t in_parameterNumber) const;
    // The records as the data store just described them.
    void RememberDescription();
    void CopyRecord(const Descriptor* in_source, uint16_t in_record);
    void CopyName(const Descriptor* in_source, uint16_t in_record);
    /// False when the source kind lacks the field.
    bool CopyOptionalField(const Descriptor* in_source, uint16_t in_record, int16_t in_field, int32_t in_lengthCode);
    DSI::IParameterSource* HandOutSource(ImplParamDescriptorRecord* in_record);

    Support::AutoVector<ImplParamDescriptorRecord> m_records;
    ImplParamDescriptorRecord m_defaultRecord;
    bool m_isRegistrationPermitted;
    // By parameter number, as the records: copies of the records as the
    // data store described them, which SQLBindParameter does not touch.
    Support::AutoVector<ImplParamDescriptorRecord> m_described;
    Support::AutoVector<DSI::IParameterSource> m_sources;
    Statement& m_statement;
};

} // namespace ODBC
} // namespace Tavro
