#pragma once
// The audio editor's logic below the window: one clip in memory with its view (zoom, scrolling, the
// first visible sample), the cursor and selection, the edit commands with their clipboard and undo files,
// playback with a moving marker and recording at the cursor. The window paints from these fields, forwards
// mouse, keys and timer ticks, and shows the messages it is handed.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/audio_undo_history.h"
#include "audio/sample_engine.h"
#include "audio/wave_device.h"

namespace zv {

// Which commands may run now.
struct AudioEditorControls {
  bool Cut = false, Copy = false, Paste = false, Del = false, Undo = false, Redo = false;
  bool ZoomIn = false, ZoomOut = false, MaxZoom = false, ResetZoom = false;
  bool FadeIn = false, FadeOut = false, Volume = false, Silence = false;
  bool Play = false, Stop = false, First = false, Last = false, Record = false, Import = false;
  bool View = false;  // the waveform and its scroll bar take the mouse
  bool Save = false;
};

// The texts of the status line.
struct AudioEditorStatus {
  std::string Cursor, Duration, Zoom;
  std::string SelStart, SelEnd, SelDuration;
  bool SelectionEmpty = true;
  bool Recording = false;
  std::string RecordTime;
};

// One line of the waveform, in image pixels.
struct WaveLine {
  int X1, Y1, X2, Y2;
};

struct RulerTick {
  int X;
  std::string Label;
};

enum class EditorKey { Enter, Space, Left, Right, Delete, Control, C, X, V, Z, Y, I, R, Plus, Minus, Other };

class AudioEditor {
 public:
  enum : std::uint8_t { kIdle = 0, kRecording = 1, kPlaying = 2 };
  static constexpr int kRulerHeight = 17;

  AudioEditor(std::filesystem::path work_folder, std::unique_ptr<WaveOutput> output, std::unique_ptr<WaveInput> input);
  ~AudioEditor();
  AudioEditor(const AudioEditor&) = delete;
  AudioEditor& operator=(const AudioEditor&) = delete;

  // Messages for the editor's own error box, and plain messages.
  std::function<void(const std::string&)> OnError;
  std::function<void(const std::string&)> OnMessage;
  // Engine progress (done, total); the window moves its bar and lets events run. (0, 100) resets it.
  Progress OnProgress;
  // The wave and the overlay, or only the overlay, need painting; the commands' states may have changed.
  std::function<void()> OnRedraw;
  std::function<void()> OnOverlay;
  std::function<void()> OnControls;

  // ---- The clip and the view (read by the window; change them only through the operations below).
  AudioClip Clip;
  std::uint16_t SampleRate = 22050;
  double Zoom = 1.0, MinZoom = 1.0;
  std::int32_t TotalSamples = 0;
  bool ZoomSet = false;
  std::int32_t FirstVisible = 0;
  std::int32_t CursorPos = 0, Anchor = 0, SelStart = 0, SelEnd = 0;
  std::uint8_t State = kIdle;
  bool Selecting = false, AutoScroll = false, ScrollLeft = false;
  int ScrollStep = 5;
  int KeySelecting = 0;
  std::int32_t SavedCursor = 0, PlayStart = 0, PlayEnd = 0, PlayPos = 0;
  int MarkerX = 0;
  bool FollowPlay = false;
  bool ClipboardFilled = false;
  int Busy = 0;
  int ProgressPosition = 0;  // not 0 while an engine operation runs

  int Width() const { return width_; }
  int Height() const { return height_; }
  int CenterY() const { return center_y_; }
  double ScrollPosition() const { return scroll_pos_; }
  std::int64_t ScrollRange() const { return scroll_range_; }
  bool InputAvailable() const { return input_available_; }
  const AudioUndoHistory& History() const { return history_; }
  std::filesystem::path ClipboardFile() const { return folder_ / "copypaste.ae"; }
  std::filesystem::path RecordFile() const { return folder_ / "pcmrecord.ae"; }

  // The image size in pixels (769 x 291 in the window).
  void SetViewSize(int width, int height);

  // ---- Opening, saving, closing.
  // Reads the file (MP3 resampled to 22050 Hz, WAV and raw at their own rate); on failure the clip is
  // empty and the error is shown. Returns the engine status.
  int OpenClip(const std::filesystem::path& file);
  // Writes by the name's extension at the clip's rate; false after a plain message (the file stays).
  bool SaveClip(const std::filesystem::path& file);
  // Stops playback or recording, removes the work files and the undo and redo steps.
  void Close();
  void ResetEditor();

  // ---- View.
  void UpdateLayout();
  void FitZoomIfUnset();
  // The scroll bar moved (pixels of the zoomed clip, kept within the bar's limits).
  void SetScrollPosition(double position);
  void ZoomIn();
  void ZoomOut();
  void MaxZoom();
  void ResetZoom();
  void First();
  void Last();
  std::string ZoomLabel() const;
  // FirstVisible from the scroll position, then everything painted.
  void Redraw();

  // What to paint, for the current FirstVisible (which drawing keeps inside the clip).
  std::vector<WaveLine> WaveLines();
  std::vector<RulerTick> RulerTicks() const;
  // The selection band [x1, x2) and the cursor's column, when in view.
  std::optional<std::pair<int, int>> SelectionBand() const;
  bool SelectionCoversView() const;
  std::optional<int> CursorX();
  // The sample under an image column, and the column of a sample.
  std::int32_t SampleAtX(int x) const;
  int XOfSample(std::int32_t sample) const;

  // ---- Selection.
  void MouseDown(int x, int y);
  void MouseMove(int x);
  void MouseUp();
  // The selection timer: overlay, or scrolling while the mouse is outside the image.
  void SelScrollTick();
  bool SelScrollFast() const { return AutoScroll; }
  // Returns true when the key was used.
  bool KeyDown(EditorKey key, bool ctrl);

  // ---- Edit commands.
  void Delete();
  void Copy();
  void Cut();
  void Paste();
  void ImportFile(const std::filesystem::path& file);
  void InsertSilence(std::int32_t milliseconds);
  void SilenceSelection();
  void AdjustVolume(int percent);
  void Normalize();
  void FadeIn();
  void FadeOut();
  void Undo();
  void Redo();

  // ---- Transport.
  void Play();
  void Stop();
  void Record();
  // Every 30 ms while playing.
  void MarkerTick();
  // Keeps the devices fed and drained (the window's device timer).
  void Pump();
  int RecordLevel() const { return record_level_; }

  AudioEditorControls Controls() const;
  AudioEditorStatus Status() const;
  bool HasSelection() const { return SelEnd > SelStart; }
  bool InView(std::int64_t sample) const;
  // Keeps FirstVisible within the clip for every drawing path.
  void ClampFirstVisible();

 private:
  class BusyScope;
  void Error(const std::string& text);
  void Message(const std::string& text);
  void Changed();
  void Overlay();
  void ControlsChanged();
  void ResetProgress();
  Progress EngineProgress();
  void ApplyZoomAround(double new_zoom);
  void SetRange();
  void ScrollToCursorAfterMove();
  int DrawFirstVisible();
  std::pair<std::int32_t, std::int32_t> EditRange() const;
  bool PushChange(std::uint8_t kind, std::int32_t start, std::int32_t end);
  void PushInsertion(std::uint8_t kind, std::int32_t position, std::int32_t count0);
  void FinishInsertion(std::uint8_t kind, std::int32_t count0);
  void ChangeEditRange(std::uint8_t kind, const std::function<void(std::int32_t, std::int32_t)>& change);
  void StepHistory(bool redo);
  bool FillBuffer(std::uint8_t* buffer, std::uint32_t& size);
  void OnOutputStop();
  void OnRecorded(const std::int16_t* samples, std::size_t n);
  void StopRecording();

  std::filesystem::path folder_;
  std::unique_ptr<WaveOutput> output_;
  std::unique_ptr<WaveInput> input_;
  AudioUndoHistory history_;
  int width_ = 769, height_ = 291;
  int center_y_ = 151;
  double v_scale_ = 136.0 / 32768.0;
  double scroll_pos_ = 0;
  std::int64_t scroll_range_ = 0;
  bool output_playing_ = false;
  bool input_available_ = false;
  std::fstream record_stream_;
  std::int64_t recorded_bytes_ = 0;
  int record_level_ = 0;
};

}  // namespace zv
