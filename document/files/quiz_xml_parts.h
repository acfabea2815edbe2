#pragma once
// Pieces the quiz XML reader and writer share with the reader of older files and the user-account
// list; not for use outside the quiz XML files.

#include <pugixml.hpp>

#include "document/model/quiz_codes.h"

namespace zv {

class TQuiz;
struct TQuizSettings;

// Which document is written: the settings table's scopes decide what each one carries.
struct TSettingDocument {
  bool ForPlayer = false;
  bool CurrentOnly = false;
  bool Preview = false;
};
// What a read found beyond the settings themselves.
struct TSettingsRead {
  bool ReadKeyFound = false;  // the file held a read key of our making
};

// Writes the settings the document carries below `general`, in the table's order.
void WriteQuizSettings(pugi::xml_node general, const TQuizSettings& settings, const TSettingDocument& document);
// Reads the settings kept in `element`, one child of "general" (of an older file when `older`).
// A missing value leaves its setting as it is; a damaged one throws zv::Error (Msg::QuizFileDamaged).
void ReadQuizSettings(pugi::xml_node element, TQuizSettings& settings, bool older, TSettingsRead& read);
// The FTP password from the user's credential store when the file had none.
void ReadFtpCredential(TQuiz& quiz);
// Keeps the FTP password in the user's credential store, or removes it there when it is empty.
void StoreFtpCredential(const TQuiz& quiz);

// "ua.txt" of the working folder as "user" elements of `login`, and back.
void WriteUserAccounts(const TQuiz& quiz, pugi::xml_node login);
void ReadUserAccounts(const TQuiz& quiz, pugi::xml_node login);

// Files below version 2000 or without "quizrevision": the settings of `general` and the one
// category of "items". Throws zv::Error (Msg::QuizFileDamaged).
void ReadLegacyQuizXml(TQuiz& quiz, pugi::xml_node root, pugi::xml_node general);

}  // namespace zv
