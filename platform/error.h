#pragma once
// The one exception type of the libraries without Qt: it carries a string-table text, and the
// window side shows it in the message box with the caption of the command that failed.

#include <stdexcept>
#include <string>

#include "platform/strings.h"

namespace zv {

class Error : public std::runtime_error {
 public:
  explicit Error(Msg id) : std::runtime_error(Text(id)), id_(id) {}
  // A text already filled in (TextF), or one that adds detail such as a file name.
  Error(Msg id, const std::string& text) : std::runtime_error(text), id_(id) {}
  // The message's text followed by what went wrong beneath it: "<text> <cause>".
  Error(Msg id, const std::exception& cause) : Error(id, std::string(Text(id)) + " " + cause.what()) {}
  Msg id() const { return id_; }

 private:
  Msg id_;
};

}  // namespace zv
