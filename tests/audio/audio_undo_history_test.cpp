// The undo and redo lists over step files: a scripted edit session taken back and made again, the limit
// of five steps, and no step file left behind.
#include "audio/audio_undo_history.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "audio/audio_test_kit.h"

namespace fs = std::filesystem;
using zv::AudioClip;

namespace {

std::size_t StepFiles(const fs::path& dir) {
  std::size_t n = 0;
  for (const auto& e : fs::directory_iterator(dir)) n += e.path().extension() == ".ae";
  return n;
}

// One editor command: records its step as the editor does and makes the change.
struct Edit {
  std::uint8_t kind;
  std::int32_t position, length;
  std::function<void(AudioClip&)> change;
};

void Apply(zv::AudioUndoHistory& h, AudioClip& clip, const Edit& e) {
  if (zv::IsInsertKind(e.kind)) {
    const std::int32_t before = clip.Count;
    e.change(clip);
    ASSERT_EQ(h.PushUndo(e.kind, e.position, clip.Count - before, clip), 0);  // what was really inserted
  } else {
    ASSERT_EQ(h.PushUndo(e.kind, e.position, e.length, clip), 0);
    e.change(clip);
  }
}

}  // namespace

TEST(AudioUndoHistory, UndoAndRedoWalkBackAndForthThroughTheLastFiveClips) {
  zvtest::TempDir dir;
  AudioClip clip;
  clip.Samples = {100, -200, 300, -400, 500, -600, 700, -800, 900, -1000};
  clip.Count = 10;
  const std::vector<Edit> edits = {
      {1, 2, 3, [](AudioClip& c) { zv::memDelete(c, 2, 5); }},
      {0, 1, 0, [](AudioClip& c) { zv::memInsertSilence(c, 1, 2, 1000); }},
      {8, 0, 6, [](AudioClip& c) { zv::memAdjustVolume(c, 0, 6, 50); }},
      {9, 3, 5, [](AudioClip& c) { zv::memFade(c, 3, 8, 0, 100); }},
      {2, 4, 0,
       [](AudioClip& c) {
         std::stringstream s(zvtest::Le16({11, 22, 33}));
         zv::memImportRawPcm(c, s, {}, 4);
       }},
      {8, 2, 2, [](AudioClip& c) { zv::memSilence(c, 2, 4); }},
      {1, 0, 1, [](AudioClip& c) { zv::memDelete(c, 0, 1); }},
  };
  std::vector<std::vector<std::int16_t>> states = {zvtest::Samples(clip)};
  {
    zv::AudioUndoHistory h(dir.path());
    for (const auto& e : edits) {
      Apply(h, clip, e);
      states.push_back(zvtest::Samples(clip));
    }
    EXPECT_EQ(h.UndoCount(), 5u);
    EXPECT_LE(StepFiles(dir.path()), 5u);
    zv::TAudioOperation step;
    for (int i = 0; i < 5; ++i) {
      ASSERT_EQ(h.Undo(clip, step), 0);
      EXPECT_EQ(zvtest::Samples(clip), states[states.size() - 2 - i]) << "undo " << i;
    }
    EXPECT_FALSE(h.CanUndo());  // only five steps were kept
    for (int i = 0; i < 5; ++i) {
      ASSERT_EQ(h.Redo(clip, step), 0);
      EXPECT_EQ(zvtest::Samples(clip), states[states.size() - 5 + i]) << "redo " << i;
    }
    EXPECT_FALSE(h.CanRedo());
    // Undo once, then a new change: redo is gone and its files with it.
    ASSERT_EQ(h.Undo(clip, step), 0);
    EXPECT_TRUE(h.CanRedo());
    Apply(h, clip, edits[2]);
    EXPECT_FALSE(h.CanRedo());
    Apply(h, clip, edits[0]);
    EXPECT_LE(StepFiles(dir.path()), 5u);
  }
  EXPECT_EQ(StepFiles(dir.path()), 0u);  // the history ended: every step file is gone
}

TEST(AudioUndoHistory, AStepThatCannotBeSavedIsNotAdded) {
  zvtest::TempDir dir;
  AudioClip clip;
  clip.Samples = {1, 2, 3};
  clip.Count = 3;
  zv::AudioUndoHistory h(dir / "missing");
  EXPECT_EQ(h.PushUndo(1, 0, 2, clip), -1);  // the caller must not delete: nothing could bring it back
  EXPECT_FALSE(h.CanUndo());
  EXPECT_EQ(h.PushUndo(0, 0, 2, clip), 0);  // insertions need no saved samples
  EXPECT_TRUE(h.CanUndo());
}
