#pragma once
// Helpers of the SWF tests: hex literals, stream contents, zlib, a small JPEG, and the independent parser.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "swf/swf_movie.h"
#include "swf/swf_stream.h"

namespace zvtest {

using Bytes = std::vector<std::uint8_t>;

// "A0 00 12" -> bytes; spaces are ignored.
Bytes Hex(std::string_view hex);
std::string ToHex(const Bytes& bytes);
// The stream's logical content (consumes its chunk list).
Bytes StreamBytes(zv::FSWFStream& stream);
// The bytes a tag writes into a stream.
Bytes TagBytes(zv::FObj& tag);
Bytes Inflate(const std::uint8_t* data, std::size_t size);
// A baseline JPEG file of a flat grey picture.
Bytes MakeJpeg(int width, int height);

struct IndependentCheckResult {
  bool ok = false;
  std::string out;  // one line per tag: depth, type, details
  std::string err;
};
// Parses a movie with the npm package swf-parser (run by the machine's node); fails on any unknown or
// unreadable tag. A missing node or package fails with a message saying so.
IndependentCheckResult CheckWithIndependentParser(const std::string& movie);

}  // namespace zvtest

// Asserts that the independent parser accepts the movie; evaluates to the parser's tag listing.
#define ZV_EXPECT_INDEPENDENT_PARSE(movie)                                                           \
  [&] {                                                                                              \
    auto r_ = zvtest::CheckWithIndependentParser(movie);                                             \
    EXPECT_TRUE(r_.ok) << "independent SWF parser refused the movie:\n" << r_.err << "\n" << r_.out; \
    return r_.out;                                                                                   \
  }()
