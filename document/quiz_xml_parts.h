#pragma once
// Pieces the quiz XML reader and writer share with the reader of older files and the user-account
// list; not for use outside the quiz XML files.

#include <cstddef>
#include <cstdint>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <type_traits>

#include "document/quiz_codes.h"

namespace zv {

class TQuiz;

// Attribute readers: a missing attribute leaves the field as it is.
void ReadBool(pugi::xml_node node, std::string_view name, bool& field);  // "0"/"1"
void ReadByte(pugi::xml_node node, std::string_view name, std::uint8_t& field);
// A code stored as its byte value (an enum over std::uint8_t); the number is kept as it stands.
template <typename Code, typename = std::enable_if_t<std::is_enum_v<Code>>>
void ReadByte(pugi::xml_node node, std::string_view name, Code& field) {
  static_assert(std::is_same_v<std::underlying_type_t<Code>, std::uint8_t>, "a byte code");
  auto value = static_cast<std::uint8_t>(field);
  ReadByte(node, name, value);
  field = static_cast<Code>(value);
}
void ReadInt(pugi::xml_node node, std::string_view name, std::int32_t& field);
void ReadWide(pugi::xml_node node, std::string_view name, std::string& field);
void ReadAnsi(pugi::xml_node node, std::string_view name, std::string& field);
// Paths, host names and style names: taken as they stand, cut to `limit` bytes.
void ReadRaw(pugi::xml_node node, std::string_view name, std::string& field, std::size_t limit = std::string::npos);

// An "action" element's kind; a value that is not a number fails the read (zv::Error).
// The number is kept as it stands, cut to a byte.
TFinishAction ReadActionKind(pugi::xml_node action);
void ReadActionParams(pugi::xml_node action, std::string& swf, std::string& url, std::string& exe);
void ReadTimeLimit(pugi::xml_node time, TQuiz& quiz);
// "size": width and height held to the player's range 200..1600 (a stored -1 must not become 65535).
void ReadQuizSize(pugi::xml_node size, TQuiz& quiz);
// "submitone": a value that is not a number fails the read.
void ReadSubmitOne(pugi::xml_node submitone, TQuiz& quiz);
void ReadManifest(pugi::xml_node manifest, TQuiz& quiz);
void ReadExportFormat(pugi::xml_node format, TQuiz& quiz, bool legacy);
void ReadExportOutput(pugi::xml_node output, TQuiz& quiz, bool legacy);
// The FTP password from the user's credential store when the file had none.
void ReadFtpCredential(TQuiz& quiz);
void StoreFtpCredential(const TQuiz& quiz);

// "ua.txt" of the working folder as "user" elements of `login`, and back.
void WriteUserAccounts(const TQuiz& quiz, pugi::xml_node login);
void ReadUserAccounts(const TQuiz& quiz, pugi::xml_node login);

// Files below version 2000 or without "quizrevision": the settings of `general` and the one
// category of "items". Throws zv::Error (Msg::QuizFileDamaged).
void ReadLegacyQuizXml(TQuiz& quiz, pugi::xml_node root, pugi::xml_node general);

}  // namespace zv
