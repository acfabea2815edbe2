#pragma once
// Percent-encoding (RFC 3986) of texts put into addresses.

#include <string>
#include <string_view>

namespace zv {

// Every byte outside the unreserved set (letters, digits, '-', '.', '_', '~') written as "%XX";
// with `keep_slash` the '/' between folders stays as it is.
std::string PercentEncode(std::string_view text, bool keep_slash = false);

}  // namespace zv
