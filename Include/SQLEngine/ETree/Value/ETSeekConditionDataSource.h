#pragma once

#include "SQLEngine/DSIExtKeySegment.h"
#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/ETCacheInvalidationListener.h"
#include "SQLEngine/ETree/ETValueExpr.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Tavro {
namespace Support {
class ConversionResult;
class ISqlToSqlConverter;
class IWarningListener;
class SqlData;
class SqlTypeMetadata;
} // namespace Support

namespace DSI {
class IColumn;
} // namespace DSI

namespace SQLEngine {

// How exactly a seek value was delivered in the key column's type.
enum ETSeekConditionDataConversionStatus
{
    ET_SEEK_DATA_EXACT = 0,
    // Smaller than every value of the key type: no key is delivered.
    ET_SEEK_DATA_BELOW_RANGE = 1,
    // Larger than every value of the key type: no key is delivered.
    ET_SEEK_DATA_ABOVE_RANGE = 2,
    // The key is the value with fractional digits lost, smaller than it.
    ET_SEEK_DATA_ROUNDED_DOWN = 3,
    // The key is larger than the value.
    ET_SEEK_DATA_ROUNDED_UP = 4
};

// One key value of a seek, taken from a value expression of the query (a
// literal, a parameter, a column of an outer row) and refreshed only when
// something it depends on set the invalidation flag, so that repeated seeks
// with the same values neither evaluate nor convert again.
class ETSeekConditionDataSource : public ETCacheInvalidationListener
{
public:
    ~ETSeekConditionDataSource() override;

    ETSeekConditionDataSource(const ETSeekConditionDataSource&) = delete;
    ETSeekConditionDataSource& operator=(const ETSeekConditionDataSource&) = delete;

    // Refreshes the key when the flag is set; whether it did. The status
    // says how exact the key is.
    virtual bool UpdateData(ETSeekConditionDataConversionStatus& out_status) = 0;

    // The key (null data for SQL NULL). The invalid-operation error when the
    // value lay outside the key type's range.
    const DSIExtKeySegment& GetData() const;
    ETValueExpr* GetValueExpr() const { return m_value.Get(); }

protected:
    // A null value or type raises the invalid-argument error, a type whose
    // holders do not own their buffers the invalid-operation error. The
    // holder is made from (a copy of) the type.
    ETSeekConditionDataSource(Support::SharedPtr<ETValueExpr> in_value, Support::SqlTypeMetadata* in_type,
                              bool in_emptyStringIsNull);

    // The key becomes the value's bytes; NULL is the empty string when empty
    // strings count as NULL (so the seek finds them), else no key.
    void SetData(Support::SqlData& in_value);
    void ClearData();
    // Drops one trailing NUL code unit of a character value, as drivers hand
    // text to the engine with its terminator.
    static void RemoveNullTerminator(Support::SqlData& io_value);
    // Evaluates the value expression into the holder, whole.
    void RetrieveValue();

    Support::SharedPtr<ETValueExpr> m_value;
    ETDataRequest m_valueRequest;
    ETSeekConditionDataConversionStatus m_status;
    DSIExtKeySegment m_key;
    const bool m_emptyStringIsNull;
    // Whether the value may end in a terminator: the type is fixed, so it is
    // asked once and not at every refresh.
    const bool m_isCharacterValue;
};

// A value already of the key column's type: its bytes are the key.
class ETConversionlessSeekConditionDataSource : public ETSeekConditionDataSource
{
public:
    // The empty-string flag counts only for a character key.
    ETConversionlessSeekConditionDataSource(Support::SharedPtr<ETValueExpr> in_value,
                                            Support::SqlTypeMetadata* in_keyType, bool in_emptyStringIsNull);
    ~ETConversionlessSeekConditionDataSource() override;

    // Always exact. Final: RefreshFixedLengthKey, which a generator calls
    // instead, must stay the same refresh.
    bool UpdateData(ETSeekConditionDataConversionStatus& out_status) final;

    // Whether the key is always the holder's own bytes, of the one length of
    // a fixed-size type: no terminator to drop, NULL never the empty string.
    // Fixed by the type, so asked once by a reader of many sources.
    bool HasFixedLengthKey() const { return nullptr != m_fixedBuffer; }

    // UpdateData of a source with a fixed-length key, the value expression's
    // read its only call: a generator reading many values saves the chain of
    // calls between.
    bool RefreshFixedLengthKey()
    {
        if (!IsInvalidated())
        {
            return false;
        }
        Support::SqlData& value = *m_valueRequest.GetSqlData();
        value.SetNull(false);
        m_valueRequest.SetOffset(0);
        m_value->RetrieveData(m_valueRequest);
        m_key = value.IsNull() ? DSIExtKeySegment() : DSIExtKeySegment(m_fixedBuffer, value.GetLength());
        SetInvalidated(false);
        return true;
    }

    // The key, which a source without conversion never leaves out of range.
    const DSIExtKeySegment& GetExactData() const { return m_key; }

private:
    // The bytes of a holder that keeps its fixed-size value inside itself;
    // null for every other type.
    const void* m_fixedBuffer;
};

// A value of another type than the key column's, converted by one converter
// made at construction, with how exact the conversion was: out of range on
// either side, or rounded down or up. Any other conversion outcome is
// posted or raised and then refused ("UpdateData").
class ETConvertingSeekConditionDataSource : public ETSeekConditionDataSource
{
public:
    // The column describes the value (type and size), the key type is the
    // key column's; a null column, key type or listener, or a pair of types
    // that seeks do not convert, raises the invalid-argument error.
    ETConvertingSeekConditionDataSource(Support::SharedPtr<ETValueExpr> in_value, DSI::IColumn* in_valueColumn,
                                        Support::SqlTypeMetadata* in_keyType, Support::IWarningListener* in_listener,
                                        bool in_emptyStringIsNull);
    ~ETConvertingSeekConditionDataSource() override;

    bool UpdateData(ETSeekConditionDataConversionStatus& out_status) override;

private:
    // The status of a conversion that gave an outcome.
    ETSeekConditionDataConversionStatus StatusOf(Support::AutoPtr<Support::ConversionResult> in_result);

    Support::AutoPtr<Support::SqlTypeMetadata> m_keyType;
    Support::AutoPtr<Support::SqlData> m_convertedValue;
    Support::AutoPtr<Support::ISqlToSqlConverter> m_converter;
    Support::IWarningListener* m_listener;
};

} // namespace SQLEngine
} // namespace Tavro
