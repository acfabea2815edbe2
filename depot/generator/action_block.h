#pragma once
// A run of action records with named branch targets, so the movies' loops and conditions can be written as
// straight lists. It is one action record itself: the block lays out its records, then resolves every If and
// Jump to the byte offset of its label. Also the few records the movies need beyond the SWF library's own.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "swf/swf_actions.h"

namespace zv {

// Push of null (type 2) or undefined (type 3).
class FActionPushSpecial : public FActionRecord {
 public:
  explicit FActionPushSpecial(std::uint8_t type) : type_(type) {}
  void WriteToStream(FSWFStream& stream) const override;

 private:
  std::uint8_t type_;
};

class FActionBlock : public FActionRecord {
 public:
  FActionBlock& Add(std::unique_ptr<FActionRecord> record);
  // An action without data, such as GetMember (0x4E) or CallMethod (0x52).
  FActionBlock& Code(std::uint8_t code);
  FActionBlock& Push(const std::string& text);
  FActionBlock& PushInt(std::int32_t value);
  FActionBlock& PushBool(bool value);
  FActionBlock& PushNull();
  FActionBlock& PushUndefined();
  // Pushes the value of a variable or of the path's members: Get("_root", "pjw") is _root.pjw.
  FActionBlock& Get(const std::string& variable);
  FActionBlock& Get(const std::string& variable, const std::string& member);
  // Calls object.method() with no arguments; the result stays on the stack.
  FActionBlock& CallMethod0(const std::string& variable, const std::string& method);

  FActionBlock& Label(const std::string& name);
  FActionBlock& Jump(const std::string& label);
  // Branches when the popped value is true.
  FActionBlock& If(const std::string& label);
  // DefineFunction with named parameters; an empty name pushes an anonymous function.
  FActionBlock& Function(const std::string& name, const std::vector<std::string>& parameters, FActionBlock body);

  // Throws zv::Error for a label that is missing or defined twice, or an offset out of the 16-bit range.
  void WriteToStream(FSWFStream& stream) const override;

 private:
  struct Item {
    std::unique_ptr<FActionRecord> record;  // or a branch or a label
    std::uint8_t branch_code = 0;           // 0x99 Jump, 0x9D If
    std::string label;
  };
  std::vector<Item> items_;
};

// Action codes the library has no class for.
namespace action {
inline constexpr std::uint8_t kSubtract = 0x0B, kMultiply = 0x0C, kDivide = 0x0D, kNot = 0x12, kPop = 0x17,
                              kDelete = 0x3A, kDefineLocal = 0x3C, kCallFunction = 0x3D, kReturn = 0x3E,
                              kNewObject = 0x40, kTypeOf = 0x44, kLess2 = 0x48, kGetMember = 0x4E, kIncrement = 0x50,
                              kCallMethod = 0x52;
}  // namespace action

}  // namespace zv
