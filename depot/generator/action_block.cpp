/*
 * Turns a list of items (action records, named positions and branches to a name) into action
 * bytecode, and fills in the branch offsets at write time. The builder methods append Items and
 * return the block, so calls chain. Function nests another block as the body of a DefineFunction
 * record. WriteToStream makes two passes: the first writes each record into its own stream and
 * maps each label to the byte offset it reaches, and the second joins those streams and writes
 * each branch with the distance from the branch's end to its label.
 */
#include "depot/generator/action_block.h"

#include <map>

namespace zv {

namespace {

// Every branch has the same size, so the first pass can place the labels before any branch target
// is known.
constexpr std::uint64_t kBranchSize = 5;  // code, length 2, SI16 offset

// A record with a 16-bit length field; its data is written into its own stream first.
void WriteLongRecord(FSWFStream& stream, std::uint8_t code, FSWFStream& data) {
  // The length goes into a UI16 field, so data above 65535 bytes is rejected before anything
  // reaches the stream.
  if (data.GetSize() > 0xFFFF) SwfValueError("action length");
  stream.WriteUI8(code);
  stream.WriteUI16(static_cast<std::int64_t>(data.GetSize()));
  stream.AppendStream(data);
}

class FActionDefineFunctionWithParameters : public FActionRecord {
 public:
  FActionDefineFunctionWithParameters(std::string name, std::vector<std::string> parameters, FActionBlock body)
      : name_(std::move(name)), parameters_(std::move(parameters)), body_(std::move(body)) {}

  // The body is written first because its size goes into the header. The header data is the name,
  // the parameter count, each parameter name and the code size. The body bytes follow the record
  // instead of being counted in its length.
  void WriteToStream(FSWFStream& stream) const override {
    FSWFStream code;
    body_.WriteToStream(code);
    if (code.GetSize() > 0xFFFF) SwfValueError("function size");
    FSWFStream data;
    FString(name_).Write(data, true);
    data.WriteUI16(static_cast<std::int64_t>(parameters_.size()));
    for (const auto& p : parameters_) FString(p).Write(data, true);
    data.WriteUI16(static_cast<std::int64_t>(code.GetSize()));
    WriteLongRecord(stream, 0x9B, data);
    stream.AppendStream(code);
  }

 private:
  std::string name_;
  std::vector<std::string> parameters_;
  FActionBlock body_;
};

}  // namespace

// A Push record (0x96) of length 1 that holds only the type byte, with no value after it.
void FActionPushSpecial::WriteToStream(FSWFStream& stream) const {
  stream.WriteUI8(0x96);
  stream.WriteUI16(1);
  stream.WriteUI8(type_);
}

FActionBlock& FActionBlock::Add(std::unique_ptr<FActionRecord> record) {
  // A null-free record with branch code 0 and an empty label marks an ordinary record item.
  items_.push_back({std::move(record), 0, {}});
  return *this;
}

FActionBlock& FActionBlock::Code(std::uint8_t code) { return Add(std::make_unique<FActionCode>(code)); }
FActionBlock& FActionBlock::Push(const std::string& text) { return Add(FActionPush::CreateString(text)); }
FActionBlock& FActionBlock::PushInt(std::int32_t value) { return Add(FActionPush::CreateInteger(value)); }
FActionBlock& FActionBlock::PushBool(bool value) { return Add(FActionPush::CreateBoolean(value ? 1 : 0)); }
FActionBlock& FActionBlock::PushNull() { return Add(std::make_unique<FActionPushSpecial>(2)); }
FActionBlock& FActionBlock::PushUndefined() { return Add(std::make_unique<FActionPushSpecial>(3)); }

FActionBlock& FActionBlock::Get(const std::string& variable) {
  // The name is pushed first, and GetVariable replaces it on the stack with the variable's value.
  return Push(variable).Add(std::make_unique<FActionGetVariable>());
}

FActionBlock& FActionBlock::Get(const std::string& variable, const std::string& member) {
  return Get(variable).Push(member).Code(action::kGetMember);
}

FActionBlock& FActionBlock::CallMethod0(const std::string& variable, const std::string& method) {
  // The argument count 0 is pushed first, then the object, then the method name, so CallMethod
  // pops them in the reverse order.
  return PushInt(0).Get(variable).Push(method).Code(action::kCallMethod);
}

FActionBlock& FActionBlock::Label(const std::string& name) {
  // A null record with branch code 0 is a label; it emits no bytes and only marks the offset
  // reached at this point.
  items_.push_back({nullptr, 0, name});
  return *this;
}

FActionBlock& FActionBlock::Jump(const std::string& label) {
  // The target is kept as a name and resolved in WriteToStream, so the label may come before or
  // after the branch.
  items_.push_back({nullptr, 0x99, label});
  return *this;
}

FActionBlock& FActionBlock::If(const std::string& label) {
  items_.push_back({nullptr, 0x9D, label});
  return *this;
}

FActionBlock& FActionBlock::Function(const std::string& name, const std::vector<std::string>& parameters,
                                     FActionBlock body) {
  return Add(std::make_unique<FActionDefineFunctionWithParameters>(name, parameters, std::move(body)));
}

void FActionBlock::WriteToStream(FSWFStream& stream) const {
  // Each record is written once into its own stream; the sizes place the labels, then the pieces are joined.
  std::vector<std::unique_ptr<FSWFStream>> pieces;
  // Maps each label to the byte offset, from the block's start, of whatever follows it.
  std::map<std::string, std::uint64_t> labels;
  std::uint64_t offset = 0;
  for (const Item& item : items_) {
    if (item.record) {
      pieces.push_back(std::make_unique<FSWFStream>());
      item.record->WriteToStream(*pieces.back());
      offset += pieces.back()->GetSize();
    } else if (item.branch_code != 0) {
      offset += kBranchSize;
    } else if (!labels.emplace(item.label, offset).second) {
      SwfOrderError("action label defined twice: " + item.label);
    }
  }
  // The second pass reuses the streams from the first pass in the same order, so each record is
  // serialized only once.
  offset = 0;
  std::size_t next_piece = 0;
  for (const Item& item : items_) {
    if (item.record) {
      FSWFStream& piece = *pieces[next_piece++];
      offset += piece.GetSize();
      stream.AppendStream(piece);
    } else if (item.branch_code != 0) {
      const auto target = labels.find(item.label);
      if (target == labels.end()) SwfOrderError("action label missing: " + item.label);
      offset += kBranchSize;
      // The offset counts from the end of the branch record. For example, a Jump starting at byte
      // 20 ends at 25: a label at 0 gives a delta of -25, and a label at 40 gives 15.
      const std::int64_t delta = static_cast<std::int64_t>(target->second) - static_cast<std::int64_t>(offset);
      // The field is a signed 16-bit value, so the target must lie within -32768 to 32767 bytes.
      if (delta < -32768 || delta > 32767) SwfValueError("branch offset");
      stream.WriteUI8(item.branch_code);
      stream.WriteUI16(2);
      stream.WriteUI16(delta);
    }
  }
}

}  // namespace zv
