#pragma once
// Speaking item texts into the items' MP3 files, one item or a whole list. An item's file is replaced only
// by a whole new sound: a failure keeps the old one, and a cancel stops after the item being spoken.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "audio/mp3_convert.h"

namespace zv {

// Speaks speech markup (8-bit, system code page) into a WAV file; false when it could not.
using Speaker = std::function<bool(std::string_view markup, const std::filesystem::path& wav)>;

// A text the author typed as plain text or HTML (feedback, messages) made fit for speaking: HTML tags go,
// a line or paragraph break becomes a blank, character entities become their characters. 8-bit (system code page).
std::string PlainSpeechText(std::string_view text);

enum class SpeakResult { Done, Blank, SpeechFailed, EncodeFailed };

// Blank text (after trimming blanks): nothing happens and the old file stays. Otherwise the text is spoken
// into `wav` and converted into `mp3` at 44100 Hz, 64 kbit/s; `status` receives the converter's status.
// The WAV file is removed afterwards.
SpeakResult SpeakIntoMp3(std::string_view markup, const std::filesystem::path& wav, const std::filesystem::path& mp3,
                         const Speaker& speak, const ConvertProgress& progress, int* status = nullptr);

struct SpeechItem {
  std::string Caption;  // "Category 1/Question 2/Correct"
  std::string Text;     // speech markup, 8-bit (system code page)
  std::filesystem::path File;
};

// The progress window of a batch.
class SpeechBatchHost {
 public:
  virtual ~SpeechBatchHost() = default;
  virtual void ShowItem(const std::string& caption) = 0;
  // Moves the bar and lets events run.
  virtual void SetPosition(int percent) = 0;
  // Lets events run and tells whether Cancel was pressed.
  virtual bool Cancelled() = 0;
};

struct SpeechBatchResult {
  int Done = 0;  // items finished (spoken or blank)
  bool Cancelled = false;
  int Failed = -1;  // index of the item that stopped the batch
  SpeakResult Failure = SpeakResult::Done;
  int Status = 0;
};

SpeechBatchResult SpeakAll(const std::vector<SpeechItem>& items, const std::filesystem::path& wav, const Speaker& speak,
                           SpeechBatchHost& host);

// Deletes each of the files that exists; returns how many went.
int RemoveAudioFiles(const std::vector<std::filesystem::path>& files);

}  // namespace zv
