// Included first in every file of the web build: what emscripten 3.1.6's C++ library (libc++ 13)
// lacks of C++20 and the code uses, from the compiler's own built-ins.
#pragma once
#include <bit>
#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
} // namespace std
#endif

// Floating-point to_chars and from_chars: the shortest text that reads back to the same value, and
// the general format's parse (no leading '+', spaces or hexadecimal, as the standard's).
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#if !defined(_LIBCPP_VERSION) || _LIBCPP_VERSION < 14000
namespace std {
template <class F>
to_chars_result tb_float_to_chars(char* first, char* last, F value, int maxDigits) {
    char buf[64];
    int n = 0;
    for (int digits = 1; digits <= maxDigits; ++digits) {
        n = std::snprintf(buf, sizeof buf, "%.*g", digits, double(value));
        if (F(std::strtod(buf, nullptr)) == value) break;
    }
    if (n < 0 || n > last - first) return {last, errc::value_too_large};
    std::memcpy(first, buf, size_t(n));
    return {first + n, errc()};
}
inline to_chars_result to_chars(char* first, char* last, float value) { return tb_float_to_chars(first, last, value, 9); }
inline to_chars_result to_chars(char* first, char* last, double value) { return tb_float_to_chars(first, last, value, 17); }

template <class F>
from_chars_result tb_float_from_chars(const char* first, const char* last, F& value) {
    const char* p = first;
    if (p != last && *p == '-') ++p;
    if (p == last || !(std::isdigit((unsigned char)*p) || *p == '.' || *p == 'i' || *p == 'I' || *p == 'n' || *p == 'N'))
        return {first, errc::invalid_argument};
    std::string text(first, last);
    if (text.find_first_of("xX") != std::string::npos) text.resize(text.find_first_of("xX"));
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return {first, errc::invalid_argument};
    value = F(v);
    return {first + (end - text.c_str()), errc()};
}
inline from_chars_result from_chars(const char* first, const char* last, float& value) {
    return tb_float_from_chars(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value) {
    return tb_float_from_chars(first, last, value);
}
} // namespace std
#endif
