#pragma once
// The current user's registry as a folder tree: a key such as "\Software\Zentrova\Configuration"
// is a folder below the root, each binary value a file in it (mode 0600, written atomically, so a
// failed write never leaves a value of the wrong size). Value names are matched ignoring case, as
// the registry does, and are stored escaped so that any name is a safe file name.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

class Registry {
 public:
  // The root is $XDG_CONFIG_HOME/Zentrova/ unless another is given (tests).
  Registry();
  explicit Registry(std::string root);

  const std::string& root() const { return root_; }

  bool KeyExists(std::string_view key) const;
  // The value's bytes; nothing when the key or value does not exist or cannot be read.
  std::optional<std::string> ReadValue(std::string_view key, std::string_view name) const;
  // Creates the key when missing. Throws zv::Error when the value cannot be written.
  void WriteValue(std::string_view key, std::string_view name, std::string_view data);
  // True when a value was deleted.
  bool DeleteValue(std::string_view key, std::string_view name);
  // The names of the key's values, sorted; empty when the key does not exist.
  std::vector<std::string> ValueNames(std::string_view key) const;

 private:
  std::string KeyFolder(std::string_view key) const;
  std::string FindValueFile(std::string_view key, std::string_view name) const;

  std::string root_;
};

}  // namespace zv
