// The parts the string-function tests share: arguments given as UTF-8 text
// or integers (or NULL), turned into value nodes of narrow text (UTF-8 bytes)
// or wide text (UTF-16LE bytes), a node of either form built over them, and
// its result read as bytes of the result's encoding.
#pragma once

#include "ProbeValue.h"
#include "TestCell.h"
#include "etree_testing.h"
#include "scalar_fn_testing.h"

#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/Value/ETValueList.h"
#include "Support/AutoPtr.h"
#include "Support/EncodingInfo.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/tavro_wstring.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <optional>
#include <type_traits>
#include <string>
#include <utility>
#include <vector>

namespace ETreeTesting {

// The two forms of a string function, and the SQL type and encoding of the
// text each reads and gives.
enum class TextForm
{
    NARROW,
    WIDE
};

inline const char* NameOf(TextForm in_form)
{
    return (TextForm::NARROW == in_form) ? "narrow" : "wide";
}

inline Tavro::Support::AutoPtr<Tavro::Support::SqlTypeMetadata> TextType(TextForm in_form)
{
    const bool narrow = TextForm::NARROW == in_form;
    Tavro::Support::AutoPtr<Tavro::Support::SqlTypeMetadata> type = MetadataOf(narrow ? SQL_VARCHAR : SQL_WVARCHAR);
    type->SetEncoding(narrow ? Tavro::Support::ENC_UTF_8 : Tavro::Support::ENC_UTF_16LE);
    return type;
}

inline Tavro::Support::AutoPtr<Tavro::Support::SqlTypeMetadata> TextType(int16_t in_sqlType,
                                                                         Tavro::Support::EncodingType in_encoding)
{
    Tavro::Support::AutoPtr<Tavro::Support::SqlTypeMetadata> type = MetadataOf(in_sqlType);
    type->SetEncoding(in_encoding);
    return type;
}

// UTF-8 text in another encoding.
inline std::string Encoded(const std::string& in_utf8, Tavro::Support::EncodingType in_encoding)
{
    return Tavro::Support::tavro_wstring(in_utf8.data(), static_cast<int32_t>(in_utf8.size()),
                                         Tavro::Support::ENC_UTF_8)
        .GetAsEncodedBytes(in_encoding);
}

// Bytes of an encoding as UTF-8 text.
inline std::string Decoded(const std::string& in_bytes, Tavro::Support::EncodingType in_encoding)
{
    if (in_bytes.empty())
    {
        return std::string();
    }
    return Tavro::Support::tavro_wstring(in_bytes.data(), static_cast<int32_t>(in_bytes.size()), in_encoding)
        .GetAsUTF8();
}

// One argument of a call.
struct Arg
{
    enum Kind
    {
        TEXT,
        INTEGER,
        NULL_TEXT,
        NULL_INTEGER
    };

    Kind m_kind;
    std::string m_text;
    int m_value;

    bool IsText() const { return (TEXT == m_kind) || (NULL_TEXT == m_kind); }
    bool IsNull() const { return (NULL_TEXT == m_kind) || (NULL_INTEGER == m_kind); }
    // The same argument's NULL.
    Arg AsNull() const { return Arg{IsText() ? NULL_TEXT : NULL_INTEGER, std::string(), 0}; }
};

inline Arg Text(std::string in_utf8)
{
    return Arg{Arg::TEXT, std::move(in_utf8), 0};
}
inline Arg Int(int in_value)
{
    return Arg{Arg::INTEGER, std::string(), in_value};
}

inline std::string Describe(const std::vector<Arg>& in_args)
{
    std::string text;
    for (const Arg& arg : in_args)
    {
        text += text.empty() ? "(" : ", ";
        text += arg.IsNull() ? "NULL" : (arg.IsText() ? "'" + arg.m_text + "'" : std::to_string(arg.m_value));
    }
    return text + ")";
}

// The argument types and value nodes of a call in a form: text arguments
// are narrow or wide text of that form, the others 32-bit integers.
struct CallArguments
{
    CallArguments(const std::vector<Arg>& in_args, TextForm in_form) : m_list(new Tavro::SQLEngine::ETValueList())
    {
        for (const Arg& arg : in_args)
        {
            m_types.push_back(arg.IsText() ? TextType(in_form) : MetadataOf(SQL_INTEGER));
            m_view.push_back(m_types.back().Get());
            const Tavro::Support::EncodingType encoding = m_types.back()->GetEncoding();
            TestCell cell = arg.IsNull()   ? TestCell::Null()
                            : arg.IsText() ? TestCell::Text(Encoded(arg.m_text, encoding))
                                           : TestCell::Int32(arg.m_value);
            m_list->AppendNode(Shared(new ProbeValue({cell})));
        }
    }

    std::vector<Tavro::Support::AutoPtr<Tavro::Support::SqlTypeMetadata>> m_types;
    std::vector<Tavro::Support::SqlTypeMetadata*> m_view;
    Tavro::Support::AutoPtr<Tavro::SQLEngine::ETValueList> m_list;
};

// A node of class Fn over the arguments, built with the holder's two
// parameters and any further ones of its own constructor; opened.
template <class Fn, class... Extra>
Tavro::Support::AutoPtr<Fn> MakeFn(CallArguments& io_arguments, Extra... in_extra)
{
    Tavro::Support::AutoPtr<Fn> node(new Fn(io_arguments.m_view, std::move(io_arguments.m_list), in_extra...));
    node->Open();
    return node;
}

// The form's instance of a string function template.
template <template <class> class Fn, TextForm FORM>
using FormOf = Fn<std::conditional_t<TextForm::NARROW == FORM, std::string, Tavro::Support::tavro_wstring>>;

// The node's text result as UTF-8 (raw bytes for narrow text, so a split
// character shows as its bytes), read whole or in pieces; none for NULL.
inline std::optional<std::string> ReadResult(Tavro::SQLEngine::ETValueExpr& io_node, TextForm in_form,
                                             int64_t in_pieceSize = -1)
{
    Tavro::Support::AutoPtr<Tavro::Support::SqlTypeMetadata> type = TextType(in_form);
    const std::optional<std::string> bytes = ReadText(io_node, *type, in_pieceSize);
    if (!bytes || (TextForm::NARROW == in_form))
    {
        return bytes;
    }
    return Decoded(*bytes, type->GetEncoding());
}

// The node's 32-bit integer result; none for NULL.
inline std::optional<int> ReadInteger(Tavro::SQLEngine::ETValueExpr& io_node)
{
    Tavro::Support::AutoPtr<Tavro::Support::SqlTypeMetadata> type = MetadataOf(SQL_INTEGER);
    return ReadValue<int>(io_node, *type);
}

// A row of a function's table: the arguments and the result of each form
// (none for NULL), and what the row shows when it departs on purpose.
template <class R>
struct FormRow
{
    std::vector<Arg> m_args;
    std::optional<R> m_narrow;
    std::optional<R> m_wide;
    const char* m_note = "";
};

template <class R>
FormRow<R> Same(std::vector<Arg> in_args, std::optional<R> in_result, const char* in_note = "")
{
    return FormRow<R>{std::move(in_args), in_result, in_result, in_note};
}

template <class R>
std::optional<R> ReadAs(Tavro::SQLEngine::ETValueExpr& io_node, TextForm in_form)
{
    if constexpr (std::is_same_v<R, int>)
    {
        (void)in_form;
        return ReadInteger(io_node);
    }
    else
    {
        return ReadResult(io_node, in_form);
    }
}

template <template <class> class Fn, TextForm FORM, class R>
void ExpectForm(const FormRow<R>& in_row, const std::optional<R>& in_expected, TextForm in_resultForm)
{
    CallArguments arguments(in_row.m_args, FORM);
    Tavro::Support::AutoPtr<FormOf<Fn, FORM>> node = MakeFn<FormOf<Fn, FORM>>(arguments);
    EXPECT_EQ(in_expected, ReadAs<R>(*node, in_resultForm))
        << NameOf(FORM) << " " << Describe(in_row.m_args) << " " << in_row.m_note;
}

// Every row in both forms; a text result is read in the form's own text
// type, or in the one given.
template <template <class> class Fn, class R>
void ExpectRows(std::optional<TextForm> in_resultForm, const std::vector<FormRow<R>>& in_rows)
{
    for (const FormRow<R>& row : in_rows)
    {
        ExpectForm<Fn, TextForm::NARROW>(row, row.m_narrow, in_resultForm.value_or(TextForm::NARROW));
        ExpectForm<Fn, TextForm::WIDE>(row, row.m_wide, in_resultForm.value_or(TextForm::WIDE));
    }
}

template <template <class> class Fn, class R>
void ExpectRows(const std::vector<FormRow<R>>& in_rows)
{
    ExpectRows<Fn, R>(std::nullopt, in_rows);
}

// The arguments with each one in turn NULL give NULL in both forms.
template <template <class> class Fn, class R>
void ExpectNullForEachNullArgument(const std::vector<Arg>& in_args,
                                   std::optional<TextForm> in_resultForm = std::nullopt)
{
    for (size_t index = 0; index < in_args.size(); ++index)
    {
        std::vector<Arg> args = in_args;
        args[index] = args[index].AsNull();
        ExpectRows<Fn, R>(in_resultForm, {Same<R>(args, std::nullopt, "a NULL argument")});
    }
}

} // namespace ETreeTesting
