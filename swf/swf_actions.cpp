/*
 * Serializes action records into an FSWFStream. Records with nested action lists first write them
 * into a scratch stream, so the size fields that come before the nested bytes can be filled in,
 * and then append it. A 16-bit length that would overflow goes to SwfValueError before anything of
 * the record reaches the caller's stream.
 */
#include "swf/swf_actions.h"

namespace zv {

namespace {
void WriteActions(FSWFStream& stream, const FActionList& actions) {
  for (const auto& a : actions) a->WriteToStream(stream);
}

constexpr std::size_t kChunkedTextLength = 256;

// Every length written into a UI16 in this file goes through this check; 65535 is the largest
// value that field holds.
void CheckLength(std::uint64_t length) {
  if (length > 65535) SwfValueError("action length");
}
}  // namespace

void FActionGetURL::WriteToStream(FSWFStream& stream) const {
  // The URL and the target each end with a NUL, so "a.htm" and "_blank" give 5 + 1 + 6 + 1 = 13.
  const std::uint64_t length = url_.Length() + 1 + target_.Length() + 1;
  CheckLength(length);
  stream.WriteUI8(0x83);
  stream.WriteUI16(static_cast<std::int64_t>(length));
  url_.Write(stream, true);
  target_.Write(stream, true);
}

std::unique_ptr<FActionPush> FActionPush::CreateString(std::string text) {
  std::unique_ptr<FActionPush> p(new FActionPush());
  p->type_ = 0;
  p->text_ = FString(std::move(text));
  CheckLength(p->text_.Length() + 2);  // refused here, where the caller still knows which text it was
  return p;
}

std::unique_ptr<FActionPush> FActionPush::CreateInteger(std::int32_t value) {
  std::unique_ptr<FActionPush> p(new FActionPush());
  p->type_ = 7;
  p->value_ = value;
  return p;
}

std::unique_ptr<FActionPush> FActionPush::CreateBoolean(std::uint8_t value) {
  std::unique_ptr<FActionPush> p(new FActionPush());
  p->type_ = 5;
  p->value_ = value;
  return p;
}

void FActionPush::WriteToStream(FSWFStream& stream) const {
  stream.WriteUI8(0x96);
  switch (type_) {
    case 0:
      // The length counts the type byte and the closing NUL, so the text "hi" gives 2 + 2 = 4.
      stream.WriteUI16(static_cast<std::int64_t>(text_.Length() + 2));
      stream.WriteUI8(0);
      // Long texts (the quiz data travels in pushes of 32000 bytes) go out from this action's own
      // string rather than being copied through every stream the tag passes.
      if (text_.Length() >= kChunkedTextLength && stream.IsAligned()) {
        stream.AddChunk(reinterpret_cast<const std::uint8_t*>(text_.Str().data()), text_.Length());
        stream.WriteUI8(0);
      } else {
        text_.Write(stream, true);
      }
      break;
    case 5:
      stream.WriteUI16(2);
      stream.WriteUI8(5);
      stream.WriteUI8(value_);
      break;
    // Type 7 writes one type byte and four value bytes, which is why the length is 5.
    default:
      stream.WriteUI16(5);
      stream.WriteUI8(7);
      stream.WriteUI32(value_);
      break;
  }
}

void FActionIf::WriteToStream(FSWFStream& stream) const {
  FSWFStream nested;
  WriteActions(nested, actions_);
  // BranchOffset is a signed 16-bit field.
  if (nested.GetSize() > 32767) SwfValueError("branch offset");
  // The length field is always 2, the size of the branch offset that follows it.
  stream.WriteUI8(0x9D);
  stream.WriteUI16(2);
  stream.WriteUI16(static_cast<std::int64_t>(nested.GetSize()));
  stream.AppendStream(nested);
}

void FActionDefineFunction::WriteToStream(FSWFStream& stream) const {
  FSWFStream body;
  WriteActions(body, actions_);
  // The length covers the name, its NUL, the parameter count and the code size. The body is not
  // counted here, so its size gets its own check.
  const std::uint64_t length = name_.Length() + 1 + 2 + 2;
  CheckLength(length);
  CheckLength(body.GetSize());
  stream.WriteUI8(0x9B);
  stream.WriteUI16(static_cast<std::int64_t>(length));
  name_.Write(stream, true);
  stream.WriteUI16(0);  // no parameters
  stream.WriteUI16(static_cast<std::int64_t>(body.GetSize()));
  stream.AppendStream(body);
}

void FActionCondition::AddCondition(int condition) {
  // Condition 3, for example, sets 0x100 >> 2 = 0x40, and condition 9 sets 0x01.
  if (condition >= 1 && condition <= 9) flags_ |= static_cast<std::uint16_t>(0x100 >> (condition - 1));
}

void FActionCondition::WriteWithSize(FSWFStream& stream) const {
  FSWFStream part;
  part.WriteUI16(flags_);
  WriteActions(part, actions_);
  part.WriteUI8(0);
  // The offset counts its own two bytes: flags 2 + actions 10 + end byte 1 = 13 is written as 15.
  CheckLength(part.GetSize() + 2);
  stream.WriteUI16(static_cast<std::int64_t>(part.GetSize() + 2));
  stream.AppendStream(part);
}

void FActionCondition::WriteLast(FSWFStream& stream) const {
  // An offset of 0 marks this as the button's last condition.
  stream.WriteUI16(0);
  stream.WriteUI16(flags_);
  WriteActions(stream, actions_);
  stream.FlushBits();
  stream.WriteUI8(0);
}

void FClipActionRecord::Write(FSWFStream& stream) const {
  FSWFStream part;
  WriteActions(part, actions_);
  part.WriteUI8(0);
  // Both fields are 32-bit, so no length check applies; the size includes the end byte.
  stream.WriteUI32(event_flags_);
  stream.WriteUI32(static_cast<std::int64_t>(part.GetSize()));
  stream.AppendStream(part);
}

}  // namespace zv
