/*
 * Applies undo and redo records to a clip in memory: each record's kind decides whether its range
 * is removed, reinserted from its step file, or both. SaveOperationData writes the range's samples
 * to the step file before a change so that they can be put back later.
 */
#include "audio/audio_operation.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include "audio/riff_wave.h"

namespace zv {

bool IsInsertKind(std::uint8_t k) { return k == 0 || k == 2 || k == 4 || k == 7; }
bool IsDeleteKind(std::uint8_t k) { return k == 1 || k == 3; }
bool IsChangeKind(std::uint8_t k) { return k == 5 || k == 6 || k == 8 || k == 9; }

namespace {

std::int32_t Start(const TAudioOperation& op, const AudioClip& clip) {
  // Both ends are clamped to the clip: Position 100 and Length 50 on a 120-sample clip give the
  // range [100, 120); the sum is taken in 64 bits so it cannot wrap.
  return static_cast<std::int32_t>(std::min<std::uint32_t>(op.Position, static_cast<std::uint32_t>(clip.Count)));
}
std::int32_t End(const TAudioOperation& op, const AudioClip& clip) {
  const std::uint64_t e = std::uint64_t(op.Position) + op.Length;
  return static_cast<std::int32_t>(std::min<std::uint64_t>(e, static_cast<std::uint64_t>(clip.Count)));
}

int InsertStepFile(const TAudioOperation& op, std::ifstream& in, AudioClip& clip, const Progress& progress) {
  return memImportRawPcm(clip, in, progress,
                         static_cast<std::int32_t>(std::min<std::uint32_t>(op.Position, 0x7FFFFFFF)));
}

// Replaces the range by the step file's samples (change kinds), or inserts or deletes as the kind says.
int Apply(const TAudioOperation& op, const std::filesystem::path& step_file, AudioClip& clip, const Progress& progress,
          bool remove, bool insert) {
  std::ifstream in;
  // The step file is opened before anything is deleted, so a missing file returns -1 with the clip
  // untouched.
  if (insert) {
    in.open(step_file, std::ios::binary);
    if (!in) return -1;
  }
  if (remove) memDelete(clip, Start(op, clip), End(op, clip), progress);
  if (insert) return InsertStepFile(op, in, clip, progress);
  return kStatusOk;
}

}  // namespace

int SaveOperationData(const TAudioOperation& op, const std::filesystem::path& step_file, const AudioClip& clip) {
  const std::int32_t start = Start(op, clip), end = End(op, clip);
  std::string bytes;
  AppendSamples(bytes, clip.Samples.data() + start, static_cast<std::size_t>(end - start));
  std::FILE* f = std::fopen(step_file.c_str(), "wb");
  if (!f) return -1;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // A failing close counts as a failed write, since buffered bytes may only reach the file there.
  const bool closed = std::fclose(f) == 0;
  if (written && closed) return kStatusOk;
  // A partial step file is worse than none; only ever remove a plain file of our own.
  std::error_code ec;
  if (std::filesystem::is_regular_file(std::filesystem::symlink_status(step_file, ec)))
    std::filesystem::remove(step_file, ec);
  return -1;
}

int UndoOperation(const TAudioOperation& op, const std::filesystem::path& step_file, AudioClip& clip,
                  const Progress& progress) {
  // Undoing an insertion removes the range, undoing a deletion reinserts the saved samples at
  // Position, and undoing a change deletes the range and inserts the saved samples in its place.
  // Unknown kinds do nothing and return 0.
  if (IsInsertKind(op.Kind)) return Apply(op, step_file, clip, progress, true, false);
  if (IsDeleteKind(op.Kind)) return Apply(op, step_file, clip, progress, false, true);
  if (IsChangeKind(op.Kind)) return Apply(op, step_file, clip, progress, true, true);
  return kStatusOk;
}

int RedoOperation(const TAudioOperation& op, const std::filesystem::path& step_file, AudioClip& clip,
                  const Progress& progress) {
  // Redo mirrors undo: insertions are inserted again from the step file and deletions are deleted
  // again.
  if (IsInsertKind(op.Kind)) return Apply(op, step_file, clip, progress, false, true);
  if (IsDeleteKind(op.Kind)) return Apply(op, step_file, clip, progress, true, false);
  if (IsChangeKind(op.Kind)) return Apply(op, step_file, clip, progress, true, true);
  return kStatusOk;
}

}  // namespace zv
