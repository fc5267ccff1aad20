#pragma once

// Word-array kernels behind LargeInteger's operators. Internal to the
// large-integer units (and their tests); everyone else uses LargeInteger.
//
// Every array is a full LargeInteger::WORD_ARRAY_SIZE-word array, least
// significant word first, with zero words above its count: the kernels read
// those words. A result array is either zeroed or the first operand itself;
// results come back normalised with zero words above their count.

namespace Tavro {
namespace Support {
namespace LargeIntegerKernels {

// result = a + b. Raises "TDWNumericArithmeticError" ("Add") on overflow.
void Add(unsigned int* out_result, unsigned short& out_resultCount,
         const unsigned int* in_a, unsigned short in_aCount,
         const unsigned int* in_b, unsigned short in_bCount);

// result = a + v, in place (out_result == in_a). Raises on overflow ("Add").
void Add(unsigned int* out_result, unsigned short& out_resultCount,
         const unsigned int* in_a, unsigned short in_aCount, unsigned int in_value);
void Add(unsigned int* out_result, unsigned short& out_resultCount,
         const unsigned int* in_a, unsigned short in_aCount, unsigned long long in_value);

// result = a - b. Raises "InvalidArgumentParam" ("Subtract") when a < b.
void Subtract(unsigned int* out_result, unsigned short& out_resultCount,
              const unsigned int* in_a, unsigned short in_aCount,
              const unsigned int* in_b, unsigned short in_bCount);

// result = a * b. Raises "TDWNumericArithmeticError" on overflow: "Multiply"
// when a row of partial products does not fit, "Add" when their sum does not.
void Multiply(unsigned int* out_result, unsigned short& out_resultCount,
              const unsigned int* in_a, unsigned short in_aCount,
              const unsigned int* in_b, unsigned short in_bCount);

// result = a * m. Raises "TDWNumericArithmeticError" ("Multiply") on overflow.
void Multiply(unsigned int* out_result, unsigned short& out_resultCount,
              const unsigned int* in_a, unsigned short in_aCount, unsigned int in_multiplier);

// result = a / b, truncated; a zero divisor raises "InvalidArgumentParam" ("Divide").
void Divide(unsigned int* out_result, unsigned short& out_resultCount,
            const unsigned int* in_a, unsigned short in_aCount,
            const unsigned int* in_b, unsigned short in_bCount);

// result = a mod b; a zero divisor raises "InvalidArgumentParam" ("Modulus").
void Modulus(unsigned int* out_result, unsigned short& out_resultCount,
             const unsigned int* in_a, unsigned short in_aCount,
             const unsigned int* in_b, unsigned short in_bCount);

// Knuth's algorithm D: u (m words) divided by v (n words, top word non-zero).
// The quotient receives m - n + 1 words, the remainder (unless null) n words;
// neither is normalised. Lengths above WORD_ARRAY_SIZE abort; n < 1, m < n or
// a zero top divisor word raise "InvalidArgument".
void KnuthsDivision(unsigned int* out_quotient, unsigned int* out_remainder,
                    const unsigned int* in_u, const unsigned int* in_v, int in_m, int in_n);

// Raising helpers shared by the large-integer units; each follows the
// project's raising convention (trace line first, then throw).
// SupportException "TDWNumericArithmeticError" naming the operation.
[[noreturn]] void RaiseArithmeticError(const char* in_operation);
// InvalidArgumentException "InvalidArgumentParam": the operation, the source
// unit and the line of the raise.
[[noreturn]] void RaiseInvalidArgumentParam(const char* in_operation, const char* in_file, int in_line);
// InvalidArgumentException "InvalidArgument": the source unit and the line.
[[noreturn]] void RaiseInvalidArgument(const char* in_file, int in_line);
// SupportException "InvalidNumeric", no parameters.
[[noreturn]] void RaiseInvalidNumeric();

} // namespace LargeIntegerKernels
} // namespace Support
} // namespace Tavro
