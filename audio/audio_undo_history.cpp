/*
 * Keeps undo and redo as two stacks of steps, each an operation record plus the path of the file
 * holding its saved samples. PushUndo saves what a change will overwrite. Undo moves the newest
 * step onto the redo stack before the engine reverses it, and Redo goes back through PushUndo. A
 * step's file is deleted whenever the step leaves a list.
 */
#include "audio/audio_undo_history.h"

#include <string>

namespace zv {

void AudioUndoHistory::Release(const Step& step) {
  std::error_code ec;
  // The error_code overload does not throw, so a step that never wrote a file, such as an
  // insertion, is released without error.
  std::filesystem::remove(step.file, ec);
}

void AudioUndoHistory::ClearRedo() {
  for (const Step& s : redo_) Release(s);
  redo_.clear();
}

void AudioUndoHistory::Clear() {
  for (const Step& s : undo_) Release(s);
  undo_.clear();
  ClearRedo();
}

int AudioUndoHistory::PushUndo(std::uint8_t kind, std::uint32_t position, std::uint32_t length, const AudioClip& clip,
                               bool clear_redo) {
  if (clear_redo) ClearRedo();
  Step step;
  if (undo_.size() < kMaxUndo) {
    // Numbers follow the newest step: with steps 1 to 4 held, the next is 5 and writes u5.ae.
    step.op.Sequence = undo_.empty() ? 1 : undo_.back().op.Sequence + 1;
  } else {
    // The oldest step makes room and lends its number.
    step.op.Sequence = undo_.front().op.Sequence;
    // The old file is removed before the new one is saved, so the reused name is free: with five
    // steps numbered 1 to 5, the new step takes 1 and writes u1.ae again.
    Release(undo_.front());
    undo_.erase(undo_.begin());
  }
  step.op.Kind = kind;
  step.op.Position = position;
  step.op.Length = length;
  step.file = folder_ / ("u" + std::to_string(step.op.Sequence) + ".ae");
  if (!IsInsertKind(kind)) {
    if (const int st = SaveOperationData(step.op, step.file, clip); st != kStatusOk) return st;
  }
  undo_.push_back(std::move(step));
  return kStatusOk;
}

int AudioUndoHistory::PushRedo(const TAudioOperation& op, const AudioClip& clip) {
  Step step{op, {}};
  // Redo files are numbered by stack depth, so the bottom step is always r1.ae.
  step.op.Sequence = static_cast<std::int32_t>(redo_.size()) + 1;
  step.file = folder_ / ("r" + std::to_string(step.op.Sequence) + ".ae");
  if (!IsDeleteKind(op.Kind)) {
    if (const int st = SaveOperationData(step.op, step.file, clip); st != kStatusOk) return st;
  }
  redo_.push_back(std::move(step));
  return kStatusOk;
}

int AudioUndoHistory::Undo(AudioClip& clip, TAudioOperation& undone, const Progress& progress) {
  if (undo_.empty()) return kStatusOk;
  // Copied because the entry is popped before the step is handed out.
  const Step step = undo_.back();
  // Without its redo step the change could still be taken back, but never made again.
  const bool redo_saved = PushRedo(step.op, clip) == kStatusOk;
  const int st = UndoOperation(step.op, step.file, clip, progress);
  if (st != kStatusOk && redo_saved) {
    Release(redo_.back());
    redo_.pop_back();
  }
  Release(step);
  undo_.pop_back();
  undone = step.op;
  return st;
}

int AudioUndoHistory::Redo(AudioClip& clip, TAudioOperation& redone, const Progress& progress) {
  if (redo_.empty()) return kStatusOk;
  const Step step = redo_.back();
  // clear_redo is false so the redo steps below this one stay available.
  if (const int st = PushUndo(step.op.Kind, step.op.Position, step.op.Length, clip, false); st != kStatusOk)
    return st;  // the change would lose its way back: leave it undone
  const int st = RedoOperation(step.op, step.file, clip, progress);
  if (st != kStatusOk) {
    Release(undo_.back());
    undo_.pop_back();
  }
  Release(step);
  redo_.pop_back();
  redone = step.op;
  return st;
}

}  // namespace zv
