// Base64 against the RFC 4648 vectors, and rejection of malformed text.
#include "platform/base64.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Base64, Rfc4648Vectors) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, coded] : cases) {
    EXPECT_EQ(zv::Base64EncodedLength(plain.size()), coded.size());
    EXPECT_EQ(zv::EncodeBase64String(plain), coded);
    EXPECT_EQ(zv::Base64DecodedLength(coded), plain.size()) << coded;
    EXPECT_EQ(zv::DecodeBase64String(coded), plain) << coded;
  }
}

TEST(Base64, EveryByteRoundTrips) {
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  for (std::size_t cut = 0; cut < 4; ++cut) {
    const std::string part = all.substr(cut);
    const std::string coded = zv::EncodeBase64String(part);
    EXPECT_EQ(coded.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);
    EXPECT_EQ(zv::DecodeBase64String(coded), part);
  }
}

TEST(Base64, MalformedTextDecodesToNothing) {
  const char* bad[] = {
      "Zm9",       // not a multiple of 4
      "Zm9vY",     // likewise
      "Zm9v!A==",  // a character outside the alphabet
      "Zm 9",      // a blank is outside it too
      "Zg==Zm9v",  // padding before the last group
      "====",      // padding where data must be
      "Z===",     "Zm9v\nYg==",
  };
  for (const char* text : bad) EXPECT_EQ(zv::DecodeBase64String(text), "") << text;
  EXPECT_EQ(zv::Base64DecodedLength("abc"), 0u);
  EXPECT_EQ(zv::Base64DecodedLength(""), 0u);
}

TEST(Base64, DecoderNeverWritesPastItsLength) {
  // A guard byte behind the buffer catches a decoder that writes more than it announced.
  for (const char* text : {"Zg==", "Zm8=", "Zm9v", "ab=c", "Zm9vYmFy"}) {
    const std::size_t n = zv::Base64DecodedLength(text);
    std::string buf(n + 1, '#');
    zv::DecodeBase64Buffer(text, buf.data());
    EXPECT_EQ(buf[n], '#') << text;
  }
}

}  // namespace
