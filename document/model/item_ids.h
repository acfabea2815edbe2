#pragma once
// Ids of categories, questions, answers and grades: counted on from the highest one read, and
// kept far below the largest number, so counting can never wrap into negative or shared ids (and
// the media file names made from them).

#include <cstdint>

namespace zv {

// The highest id a quiz file may hold; beyond it the file is refused as damaged.
inline constexpr std::int32_t kMaxItemId = 1000000000;

// Raises `last` by one and returns it. Throws zv::Error (Msg::QuizFileDamaged) when `last` is already
// at kMaxItemId or beyond, which only a damaged or crafted file brings about.
std::int32_t NextItemId(std::int32_t& last);

}  // namespace zv
