/*
 * Gathers the parameters of an error message at the point of raising and turns them, with a
 * component and a key, into a deferred diagnostic. The vector builder converts differently typed
 * arguments into one list of LocalizableString, and the diagnostic builder holds such a list next
 * to the key and component until Build is called. AddParameter returns a builder reference, which
 * lets the macros at the end write construction, additions and result as a single expression.
 * Parameters must be added in placeholder order, because a message source substitutes them by
 * position.
 */
#pragma once

#include "Support/EncodingInfo.h"
#include "Support/LocalizableDiagnostic.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Tavro {
namespace Support {

// Collects message parameters in one expression at a raise site.
class LocalizableStringVecBuilder
{
public:
    // The macros below pass exactly the number of parameters they go on to add.
    explicit LocalizableStringVecBuilder(size_t in_expectedCount);

    // A LocalizableDiagnostic keeps its diagnostic body.
    LocalizableStringVecBuilder& AddParameter(const LocalizableString& in_parameter);
    // Text needs its own overload because LocalizableString's constructors are explicit, so a
    // tavro_wstring would not convert to one by itself.
    LocalizableStringVecBuilder& AddParameter(const tavro_wstring& in_parameter);
    // Narrow text in the application encoding.
    LocalizableStringVecBuilder& AddParameter(const std::string& in_parameter);
    // A string literal lands here rather than in the class-type overloads, which would need a
    // user-defined conversion.
    LocalizableStringVecBuilder& AddParameter(const char* in_parameter);
    // The length counts bytes, not characters, so a multi-byte text must be measured in its
    // encoded form.
    LocalizableStringVecBuilder& AddParameter(const char* in_bytes, size_t in_byteLength, EncodingType in_encoding);
    // in_length of -3 (SQL_NTS) means the text runs to its NUL.
    LocalizableStringVecBuilder& AddParameter(const wchar_t* in_text, ptrdiff_t in_length);
    LocalizableStringVecBuilder& AddParameter(const wchar_t* in_text);

    // The reference is valid only while the builder lives, and a later AddParameter may move the
    // elements; copy the vector to keep it.
    const std::vector<LocalizableString>& GetParameters() const { return m_parameters; }

private:
    // Elements are held by value, which cuts a LocalizableDiagnostic down to its base part.
    // Nothing is lost, since the shared body pointer lives in that base.
    std::vector<LocalizableString> m_parameters;
};

// Builds a keyed diagnostic in one expression. A null key is refused with an
// InvalidOperationException; an empty key is accepted.
class LocalizableDiagnosticBuilder
{
public:
    LocalizableDiagnosticBuilder(int32_t in_componentId, const tavro_wstring& in_messageKey, size_t in_expectedCount);

    // These overloads mirror those of LocalizableStringVecBuilder but return this type, so that
    // Build can end the chain. A new argument type has to be added to both classes for both macro
    // families to accept it.
    LocalizableDiagnosticBuilder& AddParameter(const LocalizableString& in_parameter);
    LocalizableDiagnosticBuilder& AddParameter(const tavro_wstring& in_parameter);
    LocalizableDiagnosticBuilder& AddParameter(const std::string& in_parameter);
    LocalizableDiagnosticBuilder& AddParameter(const char* in_parameter);
    LocalizableDiagnosticBuilder& AddParameter(const char* in_bytes, size_t in_byteLength, EncodingType in_encoding);
    LocalizableDiagnosticBuilder& AddParameter(const wchar_t* in_text, ptrdiff_t in_length);
    LocalizableDiagnosticBuilder& AddParameter(const wchar_t* in_text);

    // The diagnostic with the parameters collected so far; the builder stays usable.
    LocalizableDiagnostic Build() const;

private:
    void CheckKey(const char* in_function, int in_line) const;

    tavro_wstring m_messageKey;
    int32_t m_componentId;
    // Build is const and leaves this list in place: adding A, building, adding B and building
    // again gives one diagnostic with A and one with A and B.
    LocalizableStringVecBuilder m_parameters;
};

} // namespace Support
} // namespace Tavro

// Component first and key second selects the keyed constructor; the reverse order would select the
// pre-formatted one, which takes a text and a native code.
#define QEN_LOCALIZABLE_DIAG(component, key) ::Tavro::Support::LocalizableDiagnostic((component), (key))

// Build returns by value, so the result outlives the temporary builder.
#define QEN_LOCALIZABLE_DIAG1(component, key, p1) \
    ::Tavro::Support::LocalizableDiagnosticBuilder((component), (key), 1).AddParameter(p1).Build()

// With the text "%1% in %2%", p1 "x" and p2 "y" give "x in y".
#define QEN_LOCALIZABLE_DIAG2(component, key, p1, p2) \
    ::Tavro::Support::LocalizableDiagnosticBuilder((component), (key), 2).AddParameter(p1).AddParameter(p2).Build()

#define QEN_LOCALIZABLE_DIAG3(component, key, p1, p2, p3)                                                   \
    ::Tavro::Support::LocalizableDiagnosticBuilder((component), (key), 3)                                   \
        .AddParameter(p1)                                                                                   \
        .AddParameter(p2)                                                                                   \
        .AddParameter(p3)                                                                                   \
        .Build()

#define QEN_LOCALIZABLE_DIAG4(component, key, p1, p2, p3, p4)                                               \
    ::Tavro::Support::LocalizableDiagnosticBuilder((component), (key), 4)                                   \
        .AddParameter(p1)                                                                                   \
        .AddParameter(p2)                                                                                   \
        .AddParameter(p3)                                                                                   \
        .AddParameter(p4)                                                                                   \
        .Build()

// For more than five parameters, or one given with a length, use the builder directly.
#define QEN_LOCALIZABLE_DIAG5(component, key, p1, p2, p3, p4, p5)                                           \
    ::Tavro::Support::LocalizableDiagnosticBuilder((component), (key), 5)                                   \
        .AddParameter(p1)                                                                                   \
        .AddParameter(p2)                                                                                   \
        .AddParameter(p3)                                                                                   \
        .AddParameter(p4)                                                                                   \
        .AddParameter(p5)                                                                                   \
        .Build()

// The vector macros yield a copy, so binding the result to a reference never
// leaves it pointing into the temporary builder.
#define QEN_LOCALIZABLE_STRING_VEC1(p1)                    \
    std::vector<::Tavro::Support::LocalizableString>(      \
        ::Tavro::Support::LocalizableStringVecBuilder(1).AddParameter(p1).GetParameters())

#define QEN_LOCALIZABLE_STRING_VEC2(p1, p2)                \
    std::vector<::Tavro::Support::LocalizableString>(      \
        ::Tavro::Support::LocalizableStringVecBuilder(2).AddParameter(p1).AddParameter(p2).GetParameters())

#define QEN_LOCALIZABLE_STRING_VEC3(p1, p2, p3)                                      \
    std::vector<::Tavro::Support::LocalizableString>(::Tavro::Support::LocalizableStringVecBuilder(3) \
                                                         .AddParameter(p1)         \
                                                         .AddParameter(p2)         \
                                                         .AddParameter(p3)         \
                                                         .GetParameters())
