#pragma once
// A small arithmetic compiler and evaluator with a C-style interface: compile a text once against a
// list of names into one flat program, evaluate it as often as needed, free it.
//
// Grammar (whitespace between tokens is ignored):
//   list   = expr {"," expr}                 the value of a list is its last expression
//   expr   = term {("+" | "-") term}
//   term   = factor {("*" | "/" | "%") factor}  "%" is fmod
//   factor = power {"^" power}               left-associative: 2^3^2 is 64
//   power  = {("-" | "+")} base              unary signs bind tighter than "^": -2^2 is 4
//   base   = number | variable | function0 ["(" ")"] | function1 power
//          | functionN "(" expr {"," expr} ")" | "(" list ")"
// Names start with a letter and go on with letters, digits and "_". The caller's names are looked up
// first (first equal name wins), then the built-ins: abs acos asin atan atan2 ceil cos cosh e exp fac
// floor ln log (base 10) log10 ncr npr pi pow sin sinh sqrt tan tanh.

namespace Tvr
{
// Type codes of te_variable. A function's arity is added to its base code (TE_FUNCTION0 + 2 takes two
// arguments). TE_FLAG_PURE may be or-ed in to let the compiler fold calls whose arguments are constant.
enum
{
    TE_VARIABLE = 0,
    TE_FUNCTION0 = 8,
    TE_FUNCTION1,
    TE_FUNCTION2,
    TE_FUNCTION3,
    TE_FUNCTION4,
    TE_FUNCTION5,
    TE_FUNCTION6,
    TE_FUNCTION7,
    TE_CLOSURE0 = 16,
    TE_CLOSURE1,
    TE_CLOSURE2,
    TE_CLOSURE3,
    TE_CLOSURE4,
    TE_CLOSURE5,
    TE_CLOSURE6,
    TE_CLOSURE7,
    TE_FLAG_PURE = 32
};

// One name the compiler can resolve.
// TE_VARIABLE: address is a const double*, read in place at every evaluation.
// TE_FUNCTIONn: address is a double (*)(double, ...) taking n doubles.
// TE_CLOSUREn: address is a double (*)(void* context, double, ...); context is passed first.
// The name and whatever address and context point to must outlive every expression compiled with them.
struct te_variable
{
    const char* name;
    const void* address;
    int type;
    void* context;
};

struct te_expr;

// Compiles a NUL-terminated text. On success returns the tree and sets *error to 0; on failure returns
// null and sets *error to the 1-based position just past the offending token (at least 1), or to -1
// when memory ran out. error may be null.
te_expr* te_compile(const char* expression, const te_variable* variables, int var_count, int* error);

// NaN for a null expression.
double te_eval(const te_expr* expression);

// Accepts null.
void te_free(te_expr* expression);

// Compiles with no names of the caller's, evaluates and frees; NaN when the text does not compile.
double te_interp(const char* expression, int* error);
} // namespace Tvr
