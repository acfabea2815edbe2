#pragma once
// Base64 with the standard alphabet and "=" padding, no line breaks; result files carry their XML
// in this form.

#include <cstddef>
#include <string>
#include <string_view>

namespace zv {

// 4 characters per started group of three bytes.
std::size_t Base64EncodedLength(std::size_t byte_count);

// Writes Base64EncodedLength(count) characters to `dest`.
void EncodeBase64Buffer(const void* source, char* dest, std::size_t count);

std::string EncodeBase64String(std::string_view bytes);

// 0 when the length is 0 or not a multiple of 4; otherwise length / 4 * 3 less the padding.
std::size_t Base64DecodedLength(std::string_view text);

// Decodes `text` (a multiple of 4 characters) into `dest`, which holds Base64DecodedLength(text)
// bytes. False when a character lies outside the alphabet or padding appears before the last group.
bool DecodeBase64Buffer(std::string_view text, char* dest);

// The decoded bytes; empty for an empty or malformed text.
std::string DecodeBase64String(std::string_view text);

}  // namespace zv
