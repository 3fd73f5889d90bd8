// JavaScript number semantics the product's rules were written against:
// Math.round, Number#toString, Number#toFixed, Number() and parseFloat.
#pragma once
#include <string>
#include <string_view>

namespace tivra {

// Math.round: nearest integer, halves toward +infinity. NaN and infinities pass through.
double jsRound(double x);

// Number#toString(10): the shortest text that reads back as x ("0.1", "1e+21", "NaN").
std::string jsString(double x);

// The shortest decimal that reads back as x, always written without an exponent
// ("0.0000001", "1000000000000000000000"); "NaN", "Infinity" and "-Infinity" as JavaScript writes them.
std::string jsPlainString(double x);

// Number#toFixed(digits), digits 0..100: exact decimal value of x, halves away from zero.
std::string jsToFixed(double x, int digits);

// Number(text): trims white space, "" -> 0, hex/octal/binary prefixes, Infinity; NaN when invalid.
double jsNumber(std::string_view text);

// parseFloat(text): longest decimal prefix after leading white space; NaN when none.
double jsParseFloat(std::string_view text);

// JavaScript truthiness of a number: neither 0 nor NaN.
bool jsTruthy(double x);

}  // namespace tivra
