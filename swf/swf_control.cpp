/*
 * Writes the control, sprite and button tags. Each WriteToStream builds its tag body in a local
 * stream and passes it, with its size, to WriteTagHeader. Sprites and buttons write their child
 * tags, records and conditions into that body in the order they were added.
 */
#include "swf/swf_control.h"

namespace zv {

void FCTDoAction::WriteToStream(FSWFStream& stream) {
  FSWFStream body;
  for (const auto& a : actions_) a->WriteToStream(body);
  // A zero byte ends the action list.
  body.WriteUI8(0);
  stream.WriteTagHeader(12, body.GetSize(), &body);
}

FCTPlaceObject2::FCTPlaceObject2(bool has_clip_depth, bool has_ratio, bool has_character, bool move,
                                 std::uint16_t depth, std::uint16_t character_id, std::optional<FMatrix> matrix,
                                 std::unique_ptr<FCXFormWAlpha> color_transform, std::uint16_t ratio, std::string name,
                                 std::uint16_t clip_depth)
    : has_clip_depth_(has_clip_depth),
      has_ratio_(has_ratio),
      has_character_(has_character),
      move_(move),
      depth_(depth),
      character_id_(character_id),
      matrix_(matrix),
      color_transform_(std::move(color_transform)),
      ratio_(ratio),
      name_(std::move(name)),
      clip_depth_(clip_depth) {}

void FCTPlaceObject2::WriteToStream(FSWFStream& stream) {
  FSWFStream body;
  // An empty name counts as absent, so neither its flag nor its string is written.
  const bool has_name = name_.Length() > 0;
  // The eight flag bits go out most significant first. Each field that is present is written below
  // in the reverse order of these bits.
  body.WriteBits(clip_actions_.empty() ? 0 : 1, 1);
  body.WriteBits(has_clip_depth_ ? 1 : 0, 1);
  body.WriteBits(has_name ? 1 : 0, 1);
  body.WriteBits(has_ratio_ ? 1 : 0, 1);
  body.WriteBits(color_transform_ ? 1 : 0, 1);
  body.WriteBits(matrix_ ? 1 : 0, 1);
  body.WriteBits(has_character_ ? 1 : 0, 1);
  body.WriteBits(move_ ? 1 : 0, 1);
  body.WriteUI16(depth_);
  if (has_character_) body.WriteUI16(character_id_);
  if (matrix_) matrix_->WriteToStream(body);
  if (color_transform_) color_transform_->WriteToStream(body);
  if (has_ratio_) body.WriteUI16(ratio_);
  if (has_name) name_.Write(body, true);
  if (has_clip_depth_) body.WriteUI16(clip_depth_);
  if (!clip_actions_.empty()) {
    // The union of every record's events, so records with 0x1 and 0x4 give 0x5. It goes after a
    // reserved zero UI16 and before the records, and a zero UI32 ends the list.
    std::uint32_t all = 0;
    for (const auto& r : clip_actions_) all |= r->EventFlags();
    body.WriteUI16(0);
    body.WriteUI32(all);
    for (const auto& r : clip_actions_) r->Write(body);
    body.WriteUI32(0);
  }
  stream.WriteTagHeader(26, body.GetSize(), &body);
}

void FCTRemoveObject2::WriteToStream(FSWFStream& stream) {
  FSWFStream body;
  body.WriteUI16(depth_);
  stream.WriteTagHeader(28, body.GetSize(), &body);
}

void FCTExportAssets::WriteToStream(FSWFStream& stream) {
  FSWFStream body;
  body.WriteUI16(1);
  body.WriteUI16(character_id_);
  name_.Write(body, true);
  stream.WriteTagHeader(56, body.GetSize(), &body);
}

void FCTFileAttributes::WriteToStream(FSWFStream& stream) {
  FSWFStream body;
  body.WriteUI32(flags_);
  stream.WriteTagHeader(69, body.GetSize(), &body);
}

void FDTSprite::AddObject(std::unique_ptr<FObj> tag) {
  // Only ShowFrame tags advance the count, so the frame count equals the number of ShowFrame tags
  // added through here.
  if (tag->IsShowFrame()) ++frame_count_;
  tags_.push_back(std::move(tag));
}

void FDTSprite::WriteToStream(FSWFStream& stream) {
  FSWFStream body;
  body.WriteUI16(character_id_);
  body.WriteUI16(frame_count_);
  for (const auto& t : tags_) t->WriteToStream(body);
  // Code 0 with length 0 is the end tag that closes the sprite's tag list.
  body.WriteTagHeader(0, 0, nullptr);
  stream.WriteTagHeader(39, body.GetSize(), &body);
}

FButtonRecord2::FButtonRecord2(bool state_hit_test, bool state_down, bool state_over, bool state_up,
                               std::uint16_t character_id, std::uint16_t place_depth, FMatrix matrix,
                               FCXFormWAlpha color_transform)
    : states_(static_cast<std::uint8_t>((state_hit_test ? 8 : 0) | (state_down ? 4 : 0) | (state_over ? 2 : 0) |
                                        (state_up ? 1 : 0))),
      character_id_(character_id),
      place_depth_(place_depth),
      matrix_(matrix),
      color_transform_(color_transform) {}

void FButtonRecord2::WriteToStream(FSWFStream& stream) const {
  // Four reserved zero bits come first, then the state bits; up and over set gives 0b0011.
  stream.WriteBits(0, 4);
  stream.WriteBits(states_, 4);
  stream.WriteUI16(character_id_);
  stream.WriteUI16(place_depth_);
  matrix_.WriteToStream(stream);
  color_transform_.WriteToStream(stream);
}

void FDTDefineButton2::WriteToStream(FSWFStream& stream) {
  FSWFStream records;
  for (const auto& r : records_) r->WriteToStream(records);
  // The record list ends with a zero byte, which is counted in its size.
  records.WriteUI8(0);
  FSWFStream body;
  body.WriteUI16(character_id_);
  body.WriteUI8(track_as_menu_);
  // The action offset counts its own two bytes, so 30 bytes of records give 32. Without conditions
  // the offset is 0.
  if (!conditions_.empty() && records.GetSize() + 2 > 65535) SwfValueError("button action offset");
  body.WriteUI16(conditions_.empty() ? 0 : static_cast<std::int64_t>(records.GetSize() + 2));
  body.AppendStream(records);
  // Every condition but the last carries the size to the next one; the last writes 0 there.
  for (std::size_t i = 0; i < conditions_.size(); ++i) {
    if (i + 1 < conditions_.size())
      conditions_[i]->WriteWithSize(body);
    else
      conditions_[i]->WriteLast(body);
  }
  stream.WriteTagHeader(34, body.GetSize(), &body);
}

}  // namespace zv
