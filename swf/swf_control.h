/*
 * Declares tag objects that collect their contents before writing: constructors and Add methods
 * take values and ownership of child objects, and WriteToStream serializes them. FDTSprite owns a
 * list of control tags and counts frames as ShowFrame tags arrive. FDTDefineButton2 owns its
 * character records and its action conditions, and the order of the conditions decides which one
 * is written last.
 */
#pragma once
// Control tags (DoAction, PlaceObject2, RemoveObject2, ShowFrame, ExportAssets, FileAttributes), sprites
// (DefineSprite) and buttons (DefineButton2).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "swf/swf_actions.h"
#include "swf/swf_movie.h"
#include "swf/swf_records.h"

namespace zv {

class FCTDoAction : public FCT {
 public:
  // Actions are written in the order they were added.
  void AddAction(std::unique_ptr<FActionRecord> action) { actions_.push_back(std::move(action)); }
  void WriteToStream(FSWFStream& stream) override;

 private:
  FActionList actions_;
};

class FCTPlaceObject2 : public FCT {
 public:
  // An empty name means no name; a missing matrix or colour transform is not written.
  FCTPlaceObject2(bool has_clip_depth, bool has_ratio, bool has_character, bool move, std::uint16_t depth,
                  std::uint16_t character_id, std::optional<FMatrix> matrix,
                  std::unique_ptr<FCXFormWAlpha> color_transform, std::uint16_t ratio, std::string name,
                  std::uint16_t clip_depth);
  void AddClipAction(std::unique_ptr<FClipActionRecord> record) { clip_actions_.push_back(std::move(record)); }
  void WriteToStream(FSWFStream& stream) override;

 private:
  // has_character_ alone decides whether character_id_ is written; has_ratio_ and has_clip_depth_
  // do the same for ratio_ and clip_depth_.
  bool has_clip_depth_, has_ratio_, has_character_, move_;
  std::uint16_t depth_, character_id_;
  std::optional<FMatrix> matrix_;
  std::unique_ptr<FCXFormWAlpha> color_transform_;
  std::uint16_t ratio_;
  FString name_;
  std::uint16_t clip_depth_;
  // When empty, the clip-actions flag is 0 and no clip actions are written.
  std::vector<std::unique_ptr<FClipActionRecord>> clip_actions_;
};

class FCTRemoveObject2 : public FCT {
 public:
  explicit FCTRemoveObject2(std::uint16_t depth) : depth_(depth) {}
  void WriteToStream(FSWFStream& stream) override;

 private:
  std::uint16_t depth_;
};

class FCTShowFrame : public FCT {
 public:
  void WriteToStream(FSWFStream& stream) override { stream.WriteTagHeader(1, 0, nullptr); }
  // Lets FDTSprite::AddObject count this tag as a frame.
  bool IsShowFrame() const override { return true; }
};

// Exports exactly one character under a name.
class FCTExportAssets : public FCT {
 public:
  FCTExportAssets(std::uint16_t character_id, std::string name) : character_id_(character_id), name_(std::move(name)) {}
  void WriteToStream(FSWFStream& stream) override;

 private:
  std::uint16_t character_id_;
  FString name_;
};

class FCTFileAttributes : public FCT {
 public:
  explicit FCTFileAttributes(std::uint32_t flags) : flags_(flags) {}
  void WriteToStream(FSWFStream& stream) override;

 private:
  std::uint32_t flags_;
};

// A timeline of control tags with its own frame count.
class FDTSprite : public FDT {
 public:
  // Returns the tag's address after the sprite takes ownership. The address stays valid while the
  // sprite lives, because the vector holds pointers and moving them leaves the tags in place.
  template <class T>
  T* AddTag(std::unique_ptr<T> tag) {
    T* raw = tag.get();
    AddObject(std::move(tag));
    return raw;
  }
  void AddObject(std::unique_ptr<FObj> tag);
  std::uint32_t FrameCount() const { return frame_count_; }
  void WriteToStream(FSWFStream& stream) override;

 private:
  // Written as a UI16 in the sprite's header.
  std::uint32_t frame_count_ = 0;
  std::vector<std::unique_ptr<FObj>> tags_;
};

class FAButtonRecord {
 public:
  virtual ~FAButtonRecord() = default;
  virtual void WriteToStream(FSWFStream& stream) const = 0;
};

class FButtonRecord2 : public FAButtonRecord {
 public:
  FButtonRecord2(bool state_hit_test, bool state_down, bool state_over, bool state_up, std::uint16_t character_id,
                 std::uint16_t place_depth, FMatrix matrix, FCXFormWAlpha color_transform);
  void WriteToStream(FSWFStream& stream) const override;

 private:
  // Only the low four bits are used: hit test 8, down 4, over 2, up 1.
  std::uint8_t states_;
  std::uint16_t character_id_, place_depth_;
  FMatrix matrix_;
  FCXFormWAlpha color_transform_;
};

class FDTDefineButton2 : public FDT {
 public:
  explicit FDTDefineButton2(std::uint8_t track_as_menu) : track_as_menu_(track_as_menu) {}
  void AddRecord(std::unique_ptr<FAButtonRecord> record) { records_.push_back(std::move(record)); }
  void AddCondition(std::unique_ptr<FActionCondition> condition) { conditions_.push_back(std::move(condition)); }
  void WriteToStream(FSWFStream& stream) override;

 private:
  // Written as one byte after the character id.
  std::uint8_t track_as_menu_;
  std::vector<std::unique_ptr<FAButtonRecord>> records_;
  // The last entry is written with WriteLast and the others with WriteWithSize.
  std::vector<std::unique_ptr<FActionCondition>> conditions_;
};

}  // namespace zv
