#pragma once
// Action records (ActionScript 1 and 2) for DoAction tags, button conditions and clip actions. Nested bodies
// are written into their own stream first, so their sizes are known before the fields that precede them.
// A size that does not fit its 16-bit field is an error.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "swf/swf_stream.h"

namespace zv {

class FActionRecord {
 public:
  virtual ~FActionRecord() = default;
  virtual void WriteToStream(FSWFStream& stream) const = 0;
};

using FActionList = std::vector<std::unique_ptr<FActionRecord>>;

// An action without data: one code byte.
class FActionCode : public FActionRecord {
 public:
  explicit FActionCode(std::uint8_t code) : code_(code) {}
  void WriteToStream(FSWFStream& stream) const override { stream.WriteUI8(code_); }

 private:
  std::uint8_t code_;
};

#define ZV_SWF_ONE_BYTE_ACTION(Name, code) \
  class Name : public FActionCode {        \
   public:                                 \
    Name() : FActionCode(code) {}          \
  };
ZV_SWF_ONE_BYTE_ACTION(FActionPlay, 0x06)
ZV_SWF_ONE_BYTE_ACTION(FActionStop, 0x07)
ZV_SWF_ONE_BYTE_ACTION(FActionAdd, 0x0A)
ZV_SWF_ONE_BYTE_ACTION(FActionLess, 0x0F)
ZV_SWF_ONE_BYTE_ACTION(FActionGetVariable, 0x1C)
ZV_SWF_ONE_BYTE_ACTION(FActionSetVariable, 0x1D)
ZV_SWF_ONE_BYTE_ACTION(FActionAdd2, 0x47)
ZV_SWF_ONE_BYTE_ACTION(FActionEquals2, 0x49)
ZV_SWF_ONE_BYTE_ACTION(FActionSetMember, 0x4F)
#undef ZV_SWF_ONE_BYTE_ACTION

class FActionGetURL : public FActionRecord {
 public:
  FActionGetURL(std::string url, std::string target) : url_(std::move(url)), target_(std::move(target)) {}
  void WriteToStream(FSWFStream& stream) const override;

 private:
  FString url_, target_;
};

// Push of one value: a string (type 0), a Boolean (5) or a 32-bit integer (7).
class FActionPush : public FActionRecord {
 public:
  static std::unique_ptr<FActionPush> CreateString(std::string text);
  static std::unique_ptr<FActionPush> CreateInteger(std::int32_t value);
  static std::unique_ptr<FActionPush> CreateBoolean(std::uint8_t value);
  void WriteToStream(FSWFStream& stream) const override;

 private:
  FActionPush() = default;
  std::uint8_t type_ = 0;
  FString text_;
  std::int32_t value_ = 0;
};

// If: the branch skips the nested actions when the popped condition is true, so they run when it is false.
class FActionIf : public FActionRecord {
 public:
  void AddAction(std::unique_ptr<FActionRecord> action) { actions_.push_back(std::move(action)); }
  void WriteToStream(FSWFStream& stream) const override;

 private:
  FActionList actions_;
};

// DefineFunction without parameters; an empty name makes an anonymous function.
class FActionDefineFunction : public FActionRecord {
 public:
  explicit FActionDefineFunction(std::string name) : name_(std::move(name)) {}
  void AddAction(std::unique_ptr<FActionRecord> action) { actions_.push_back(std::move(action)); }
  void WriteToStream(FSWFStream& stream) const override;

 private:
  FString name_;
  FActionList actions_;
};

// BUTTONCONDACTION of DefineButton2.
class FActionCondition {
 public:
  void AddAction(std::unique_ptr<FActionRecord> action) { actions_.push_back(std::move(action)); }
  // Conditions 1 (OverDownToIdle) to 9 (IdleToOverUp); other numbers change nothing.
  void AddCondition(int condition);
  std::uint16_t Flags() const { return flags_; }
  // Every condition but the last of a button carries the offset to the next one.
  void WriteWithSize(FSWFStream& stream) const;
  void WriteLast(FSWFStream& stream) const;

 private:
  std::uint16_t flags_ = 0;
  FActionList actions_;
};

// CLIPACTIONRECORD of PlaceObject2 (no key code).
class FClipActionRecord {
 public:
  void AddAction(std::unique_ptr<FActionRecord> action) { actions_.push_back(std::move(action)); }
  void AddEvent(std::uint32_t flags) { event_flags_ |= flags; }
  std::uint32_t EventFlags() const { return event_flags_; }
  void Write(FSWFStream& stream) const;

 private:
  std::uint32_t event_flags_ = 0;
  FActionList actions_;
};

}  // namespace zv
