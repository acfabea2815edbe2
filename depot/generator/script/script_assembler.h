#pragma once
// Action records of a compiled script before they are laid out: lists with numbered branch labels, nested
// function and try bodies as lists of their own, and the constant pool that every pushed string may draw on.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "swf/swf_actions.h"

namespace zv::script {

// Action codes of the file format used by the compiler.
namespace op {
inline constexpr std::uint8_t kEnd = 0x00, kNextFrame = 0x04, kPrevFrame = 0x05, kPlay = 0x06, kStop = 0x07,
                              kSubtract = 0x0B, kMultiply = 0x0C, kDivide = 0x0D, kNot = 0x12, kPop = 0x17,
                              kToInteger = 0x18, kGetVariable = 0x1C, kSetVariable = 0x1D, kThrow = 0x2A, kTrace = 0x26,
                              kGetTime = 0x34, kDelete = 0x3A, kDelete2 = 0x3B, kDefineLocal = 0x3C,
                              kCallFunction = 0x3D, kReturn = 0x3E, kModulo = 0x3F, kNewObject = 0x40,
                              kDefineLocal2 = 0x41, kInitArray = 0x42, kInitObject = 0x43, kTypeOf = 0x44,
                              kEnumerate2 = 0x55, kAdd2 = 0x47, kLess2 = 0x48, kEquals2 = 0x49, kToNumber = 0x4A,
                              kToString = 0x4B, kPushDuplicate = 0x4C, kStackSwap = 0x4D, kGetMember = 0x4E,
                              kSetMember = 0x4F, kIncrement = 0x50, kDecrement = 0x51, kCallMethod = 0x52,
                              kNewMethod = 0x53, kInstanceOf = 0x54, kBitAnd = 0x60, kBitOr = 0x61, kBitXor = 0x62,
                              kBitLShift = 0x63, kBitRShift = 0x64, kBitURShift = 0x65, kStrictEquals = 0x66,
                              kGreater = 0x67, kStoreRegister = 0x87, kConstantPool = 0x88, kGetURL = 0x83,
                              kDefineFunction2 = 0x8E, kTry = 0x8F, kPush = 0x96, kJump = 0x99, kGetURL2 = 0x9A,
                              kIf = 0x9D;
}  // namespace op

struct PushValue {
  enum Type : std::uint8_t { String, Null, Undefined, Register, Boolean, Double, Integer };
  explicit PushValue(Type t, std::string s = {}) : type(t), text(std::move(s)) {}
  Type type;
  std::string text;
  double number = 0;
  std::int32_t integer = 0;
  std::uint8_t reg = 0;
};

struct Block;

struct FunctionCode {
  std::string name;                                              // empty: the function is pushed, not defined by name
  std::vector<std::pair<std::string, std::uint8_t>> parameters;  // name and register (0: a named local)
  std::uint8_t register_count = 0;
  std::uint16_t flags = 0;  // DefineFunction2 preload and suppress bits, first byte in the low 8 bits
  std::unique_ptr<Block> body;
};

struct TryCode {
  std::unique_ptr<Block> body, handler, finally;  // handler and finally may be empty pointers
  std::string catch_name;                         // used when catch_register < 0
  int catch_register = -1;
};

struct Instruction {
  enum Kind : std::uint8_t { Code, Push, Branch, Label, StoreRegister, GetUrl, GetUrl2, Function, Try };
  explicit Instruction(Kind k, std::uint8_t c = 0, int l = 0) : kind(k), code(c), label(l) {}
  Kind kind;
  std::uint8_t code = 0;          // Code: the action; Branch: kJump or kIf; GetUrl2: the method and flags byte
  int label = 0;                  // Branch, Label
  std::vector<PushValue> values;  // Push; GetUrl: url and target as two strings
  std::uint8_t reg = 0;           // StoreRegister
  std::unique_ptr<FunctionCode> function;
  std::unique_ptr<TryCode> attempt;
};

struct Block {
  std::vector<Instruction> items;
  int labels = 0;

  int NewLabel() { return labels++; }
  void Code(std::uint8_t code) { items.emplace_back(Instruction::Code, code); }
  void Place(int label) { items.emplace_back(Instruction::Label, 0, label); }
  void Jump(int label) { items.emplace_back(Instruction::Branch, op::kJump, label); }
  // Branches when the popped value is true.
  void If(int label) { items.emplace_back(Instruction::Branch, op::kIf, label); }
  void Store(std::uint8_t reg);
  void Push(PushValue value);
  void PushString(const std::string& text);
  void PushNumber(double value);
  void PushRegister(std::uint8_t reg);
  void PushBool(bool value);
  void PushNull();
  void PushUndefined();
};

// Lays out a whole script: a constant pool of its strings, then its records, ending with the end action.
// Throws zv::script::ScriptError (file name, line 0) when a branch or a body does not fit its field.
std::string AssembleScript(const Block& script, const std::string& fileName);

// A DoAction body of bytes made elsewhere, for FCTDoAction (which adds the end action itself).
class FActionCompiledScript : public FActionRecord {
 public:
  explicit FActionCompiledScript(std::string bytes) : bytes_(std::move(bytes)) {}
  void WriteToStream(FSWFStream& stream) const override;

 private:
  std::string bytes_;  // without the end action
};

}  // namespace zv::script
