#pragma once
// The audio editor's undo and redo records and their step files: the samples of one range as signed
// 16-bit little-endian values without a header.

#include <cstdint>
#include <filesystem>

#include "audio/sample_engine.h"

namespace zv {

struct TAudioOperation {
  std::uint8_t Kind = 0;
  std::uint32_t Position = 0;
  std::uint32_t Length = 0;
  std::int32_t Sequence = 0;
};

// Kinds 0, 2, 4, 7 inserted the range, 1 and 3 deleted it, 5, 6, 8, 9 changed it in place.
bool IsInsertKind(std::uint8_t kind);
bool IsDeleteKind(std::uint8_t kind);
bool IsChangeKind(std::uint8_t kind);

// Writes the record's range of the clip (clamped to it) to the step file. -1 when the file cannot be
// created or written completely: the step file is then the only copy of the samples, so the caller must
// not go on with the change.
int SaveOperationData(const TAudioOperation& op, const std::filesystem::path& step_file, const AudioClip& clip);

// Take back or apply again the record's change, using its step file where the kind needs one.
// 0, -1 when the step file cannot be opened, or the status of the insertion that failed.
int UndoOperation(const TAudioOperation& op, const std::filesystem::path& step_file, AudioClip& clip,
                  const Progress& progress = {});
int RedoOperation(const TAudioOperation& op, const std::filesystem::path& step_file, AudioClip& clip,
                  const Progress& progress = {});

}  // namespace zv
