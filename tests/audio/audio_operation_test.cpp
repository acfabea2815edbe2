// Undo and redo records: every kind gives both clips back exactly, and missing or unwritable step files
// fail without touching the clip.
#include "audio/audio_operation.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "audio/audio_test_kit.h"

using zv::AudioClip;
using zv::TAudioOperation;

// Each case is run the way the editor records a step: save the undo data, apply the change, save
// the redo data, then undo and redo. The undo must give back the original samples and the redo the
// changed ones.
TEST(AudioOperation, UndoAndRedoGiveBothClipsBackForEveryKind) {
  zvtest::TempDir dir;
  const std::vector<std::int16_t> a = {10, -20, 30, -40, 50, -60, 70, -80};
  // A raw file holding three samples after its six-byte header, read only by the import case.
  zvtest::WriteBytes(dir / "in.raw", std::string("AERF\x22\x56", 6) + zvtest::Le16({1, 2, 3}));
  struct Case {
    const char* name;
    // The kind code stored in the step. The IsInsertKind and IsDeleteKind checks below decide,
    // from this code alone, which step files exist.
    std::uint8_t kind;
    // The range the step covers. For delete it is the start and the end minus the start:
    // memDelete(c, 1, 5) gives position 1 and length 4.
    std::uint32_t position, length;
    std::function<void(AudioClip&)> op;
  } cases[] = {
      {"insert silence", 0, 2, 3, [](AudioClip& c) { zv::memInsertSilence(c, 2, 3, 1000); }},
      {"delete", 1, 1, 4, [](AudioClip& c) { zv::memDelete(c, 1, 5); }},
      {"delete to the end", 1, 5, 3, [](AudioClip& c) { zv::memDelete(c, 5, 8); }},
      {"paste", 2, 8, 2,
       [](AudioClip& c) {
         std::stringstream s(zvtest::Le16({7, 7}));
         zv::memImportRawPcm(c, s, {}, 8);
       }},
      {"import", 4, 0, 3,
       [&](AudioClip& c) {
         std::uint16_t r = 0;
         zv::memImportRaw(dir / "in.raw", c, r, 22050, true, true, 0);
       }},
      {"recording", 7, 4, 2,
       [](AudioClip& c) {
         std::stringstream s(zvtest::Le16({-1, -2}));
         zv::memImportRawPcm(c, s, {}, 4);
       }},
      {"volume", 8, 2, 4, [](AudioClip& c) { zv::memAdjustVolume(c, 2, 6, 50); }},
      {"normalize", 8, 0, 8, [](AudioClip& c) { zv::memNormalize(c, 0, 8); }},
      {"fade", 9, 1, 6, [](AudioClip& c) { zv::memFade(c, 1, 7, 0, 100); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AudioClip clip = zvtest::ClipOf(a);
    // The same record drives saving, undoing and redoing, so its range must match what c.op
    // changed.
    const TAudioOperation op{c.kind, c.position, c.length, 1};
    const auto undoFile = dir / "u1.ae", redoFile = dir / "r1.ae";
    // As the editor does it: the samples before, for all but insertions; then the change.
    if (!zv::IsInsertKind(c.kind)) {
      ASSERT_EQ(zv::SaveOperationData(op, undoFile, clip), 0);
    }
    c.op(clip);
    const std::vector<std::int16_t> b = zvtest::Samples(clip);
    // A case that left the clip unchanged would make the undo check below prove nothing.
    ASSERT_NE(b, a);
    // Undo: the samples now, for all but deletions; then take the change back.
    if (!zv::IsDeleteKind(c.kind)) {
      // For deletions no redo file is written, yet RedoOperation must still succeed: redoing a
      // deletion needs only the range in the record.
      ASSERT_EQ(zv::SaveOperationData(op, redoFile, clip), 0);
    }
    ASSERT_EQ(zv::UndoOperation(op, undoFile, clip), 0);
    EXPECT_EQ(zvtest::Samples(clip), a);
    ASSERT_EQ(zv::RedoOperation(op, redoFile, clip), 0);
    EXPECT_EQ(zvtest::Samples(clip), b);
    // Removing the step files keeps a later case from quietly reading data left by an earlier one.
    std::filesystem::remove(undoFile);
    std::filesystem::remove(redoFile);
  }
}

TEST(AudioOperation, MissingStepFileFailsBeforeTheClipChanges) {
  zvtest::TempDir dir;
  // Undoing each of these kinds needs the step file, so a missing file must return -1 before any
  // sample is touched.
  for (std::uint8_t kind : {1, 3, 5, 6, 8, 9}) {
    AudioClip clip = zvtest::ClipOf({1, 2, 3, 4});
    const TAudioOperation op{kind, 1, 2, 1};
    EXPECT_EQ(zv::UndoOperation(op, dir / "none.ae", clip), -1) << int(kind);
    EXPECT_EQ(zvtest::Samples(clip), (std::vector<std::int16_t>{1, 2, 3, 4}));
  }
  AudioClip clip = zvtest::ClipOf({1, 2, 3, 4});
  // Redoing a paste (kind 2) reads the pasted samples back from the file, so it fails the same
  // way.
  EXPECT_EQ(zv::RedoOperation({2, 0, 2, 1}, dir / "none.ae", clip), -1);
  EXPECT_EQ(zv::UndoOperation({42, 0, 2, 1}, dir / "none.ae", clip), 0);  // unknown kinds do nothing
  EXPECT_EQ(zvtest::Samples(clip), (std::vector<std::int16_t>{1, 2, 3, 4}));
}

TEST(AudioOperation, StepFileHoldsTheClampedRangeAndReportsWriteFailures) {
  zvtest::TempDir dir;
  const AudioClip clip = zvtest::ClipOf({1, 2, 3, 4});
  // From position 2 a length of 100 is clamped to the two samples left. The file holds just those
  // samples as little-endian 16-bit values, with no header.
  ASSERT_EQ(zv::SaveOperationData({1, 2, 100, 1}, dir / "u1.ae", clip), 0);
  EXPECT_EQ(zvtest::ReadBytes(dir / "u1.ae"), zvtest::Le16({3, 4}));
  // A folder that does not exist cannot hold the file, so saving reports -1.
  EXPECT_EQ(zv::SaveOperationData({1, 0, 2, 1}, dir / "no" / "u1.ae", clip), -1);
  if (std::filesystem::exists("/dev/full")) {  // a full disk, reached through a link in our folder
    // Writes to /dev/full fail for lack of space, so this checks that a failed write is reported
    // and not only a failed open.
    std::filesystem::create_symlink("/dev/full", dir / "full.ae");
    EXPECT_EQ(zv::SaveOperationData({1, 0, 4, 1}, dir / "full.ae", clip), -1);
  }
}
