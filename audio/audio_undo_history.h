#pragma once
// The audio editor's undo and redo lists: each step is an operation record with its step file ("u<N>.ae"
// or "r<N>.ae" in the work folder). At most five undo steps are kept; the redo list only grows by undoing
// and is emptied by a new change. Every step file the lists made is removed when its step is released and
// when the history ends, so no file is left behind whatever the numbering reached.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "audio/audio_operation.h"

namespace zv {

class AudioUndoHistory {
 public:
  static constexpr std::size_t kMaxUndo = 5;

  explicit AudioUndoHistory(std::filesystem::path work_folder) : folder_(std::move(work_folder)) {}
  ~AudioUndoHistory() { Clear(); }
  AudioUndoHistory(const AudioUndoHistory&) = delete;
  AudioUndoHistory& operator=(const AudioUndoHistory&) = delete;

  // Records a change about to be made to [position, position + length): the samples there are saved for
  // every kind but the insertions. Call it before the change for deletions and changes, after it for
  // insertions with the length really inserted. A status other than 0 means the samples could not be
  // saved: no step was added, and the change must not be made.
  int PushUndo(std::uint8_t kind, std::uint32_t position, std::uint32_t length, const AudioClip& clip,
               bool clear_redo = true);
  // Takes the last change back (its redo step keeps the samples as they are now) and hands out the step
  // that was undone. 0, or the engine's status; after a failure the clip is as it was and redo is unchanged.
  int Undo(AudioClip& clip, TAudioOperation& undone, const Progress& progress = {});
  // Applies the last undone change again and hands out its step.
  int Redo(AudioClip& clip, TAudioOperation& redone, const Progress& progress = {});
  void Clear();

  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  std::size_t UndoCount() const { return undo_.size(); }

 private:
  struct Step {
    TAudioOperation op;
    std::filesystem::path file;
  };
  int PushRedo(const TAudioOperation& op, const AudioClip& clip);
  static void Release(const Step& step);
  void ClearRedo();

  std::filesystem::path folder_;
  std::vector<Step> undo_, redo_;
};

}  // namespace zv
