/*
 * Edits one clip of 16-bit mono samples held in Clip (Samples, Count) and turns zoom, scroll and
 * selection state into drawing data: wave lines, ruler ticks, the selection band and the cursor
 * column. Mouse and key handlers move the cursor and selection. Each edit command saves what it
 * changes in history_ before calling an engine function, with BusyScope stopping a second command
 * from starting meanwhile. Playback feeds the output's buffers from the clip through FillBuffer,
 * and a recording is written to a temporary file that is inserted at the cursor when it stops. The
 * view learns of changes only through the On… callbacks and then reads Controls() and Status().
 */
#include "audio/audio_editor.h"

// In this file, in order (each part under its own rule line): small helpers and the busy guard;
// opening, saving and closing a clip; the view (zoom, scrolling, wave lines, ruler, selection band);
// selection by mouse and keys; the edit commands with their undo steps; playback and recording;
// the control states and the status line.

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "audio/audio_file.h"
#include "audio/mp3_decoder.h"
#include "audio/riff_wave.h"
#include "platform/rounding.h"
#include "platform/strings.h"

namespace zv {

namespace {

// Kind codes stored with each undo step; StepHistory hands the kind of the step it replays to
// IsInsertKind or IsDeleteKind to choose what ends up selected.
constexpr std::uint8_t kKindSilence = 0, kKindDelete = 1, kKindPaste = 2, kKindImport = 4, kKindRecord = 7,
                       kKindChange = 8, kKindFade = 9;
// Each buffer holds 512 bytes, which is 256 two-byte samples, so Play refuses to start with fewer
// than 256 samples left; 64 such buffers are queued.
constexpr std::uint32_t kOutputBufferBytes = 512;
constexpr int kOutputBuffers = 64;

// Trunc cuts toward zero, while Round rounds halves to even: Trunc(-1.5) is -1, Round(2.5) is 2
// and Round(3.5) is 4.
std::int32_t Trunc(double x) { return static_cast<std::int32_t>(x); }
std::int32_t Round(double x) { return static_cast<std::int32_t>(RoundHalfEven(x)); }
// Toward zero to an even number, as the clipboard and the mouse keep whole sample pairs.
std::int32_t Even(std::int32_t v) { return v - v % 2; }
std::string Num(int v) { return std::to_string(v); }
// Reads errno, so it must run before any other call can change it; Copy takes the text before
// closing the stream for that reason.
std::string SystemError() { return std::strerror(errno); }

}  // namespace

// Keeps a second command from starting while an engine operation lets events run. The controls are
// refreshed once the command is over: refreshed while it still runs they would show Save as disabled.
class AudioEditor::BusyScope {
 public:
  // Busy = -1 is what every command's "Busy != 0" test sees. The destructor also runs on each
  // early return after the scope is made, so the controls are refreshed on every exit path.
  explicit BusyScope(AudioEditor& e) : e_(e) { e_.Busy = -1; }
  ~BusyScope() {
    e_.Busy = 0;
    e_.ControlsChanged();
  }

 private:
  AudioEditor& e_;
};

// The device callbacks capture this; the destructor clears them so a device cannot call into an
// editor that no longer exists.
AudioEditor::AudioEditor(std::filesystem::path work_folder, std::unique_ptr<WaveOutput> output,
                         std::unique_ptr<WaveInput> input)
    : folder_(std::move(work_folder)), output_(std::move(output)), input_(std::move(input)), history_(folder_) {
  if (output_) {
    output_->SetBuffers(kOutputBufferBytes, kOutputBuffers);
    output_->Events.OnStart = [this] { output_playing_ = true; };
    output_->Events.OnStop = [this] { OnOutputStop(); };
    output_->Events.OnFillBuffer = [this](std::uint8_t* b, std::uint32_t& n) { return FillBuffer(b, n); };
  }
  if (input_) {
    input_->OnData = [this](const std::int16_t* s, std::size_t n) { OnRecorded(s, n); };
    // Asked once: looking for devices can take a while and the answer rarely changes while editing.
    input_available_ = input_->Available();
  }
  // Computes v_scale_ and center_y_ from the starting size, so a clip opened before the first
  // resize still draws at a usable scale.
  SetViewSize(width_, height_);
}

// Close runs first so that playback or recording is stopped and the temporary files are removed
// while the callbacks still point here.
AudioEditor::~AudioEditor() {
  Close();
  if (output_) output_->Events = {};
  if (input_) input_->OnData = nullptr;
}

// The top 15 pixels belong to the ruler, which is why MouseDown ignores y < 15. h is half the
// remaining height minus 2, and v_scale_ maps ±32768 to ±h pixels around center_y_. Example:
// height 200 gives h = 185 / 2 - 2 = 90 and center_y_ = 105, so the sample 32767 is drawn at y 16
// and -32768 at y 195.
void AudioEditor::SetViewSize(int width, int height) {
  width_ = std::max(1, width);
  height_ = std::max(40, height);
  const int h = (height_ - 15) / 2 - 2;
  v_scale_ = h / 32768.0;
  center_y_ = h + 15;
  // With an empty clip the zoom limits have nothing to fit, so they are recomputed only when
  // samples exist.
  if (Clip.Count > 0) UpdateLayout();
}

// Each notifier calls its callback only when one is set, so the editor also runs with no view
// attached.
void AudioEditor::Error(const std::string& text) {
  if (OnError) OnError(text);
}
void AudioEditor::Message(const std::string& text) {
  if (OnMessage) OnMessage(text);
}
void AudioEditor::Changed() {
  if (OnRedraw) OnRedraw();
}
void AudioEditor::Overlay() {
  if (OnOverlay) OnOverlay();
}
void AudioEditor::ControlsChanged() {
  if (OnControls) OnControls();
}

// ProgressPosition back at 0 is what enables Save again in Controls.
void AudioEditor::ResetProgress() {
  ProgressPosition = 0;
  if (OnProgress) OnProgress(0, 100);
}

// ProgressPosition stays at least 1 while an engine operation reports, even for done = 0, so Save
// remains disabled until ResetProgress.
Progress AudioEditor::EngineProgress() {
  return [this](std::int32_t done, std::int32_t total) {
    ProgressPosition = std::max(1, done);
    if (OnProgress) OnProgress(done, total);
  };
}

// ---------------------------------------------------------------------------------------------------------
// Opening, saving, closing.

int AudioEditor::OpenClip(const std::filesystem::path& file) {
  // The clip is emptied before the length check, so a file that is refused leaves an empty clip
  // instead of the previous one.
  Clip.Count = 0;
  std::uint16_t rate = SampleRate;
  int st = kStatusOk;
  // MP3 files open at 22050 Hz, the others at their own rate.
  const bool mp3 = SoundKindOf(file) == SoundFileKind::Mp3;
  std::uint32_t file_rate = 0;
  // The check runs before any decoding. If the file is too long, history is cleared and the view
  // is reset to the empty clip. The message names the rate the clip would have had: 22050 for MP3,
  // and the file's own rate for the other kinds.
  if (SoundFileSamples(file, 22050, mp3, &file_rate) > kMaxClipSamples) {
    history_.Clear();
    UpdateLayout();
    Redraw();
    ControlsChanged();
    Error(ClipTooLongText(mp3 ? 22050 : file_rate));
    return kStatusNoMemory;
  }
  switch (SoundKindOf(file)) {
    case SoundFileKind::Mp3:
      st = memImportMp3(file, Clip, rate, 22050, true, false, 0, EngineProgress());
      break;
    case SoundFileKind::Raw:
      st = memImportRaw(file, Clip, rate, rate, false, false, 0, EngineProgress());
      break;
    case SoundFileKind::Wav:
      st = memImportWav(file, Clip, rate, rate, false, false, 0, EngineProgress());
      break;
  }
  ResetProgress();
  // History is cleared whether the open succeeds or fails, because undo steps of the earlier clip
  // describe positions in samples that are gone.
  history_.Clear();
  // Whatever a failed import put into the clip is discarded, so a failed open always ends with an
  // empty clip.
  if (st != kStatusOk) {
    Clip.Count = 0;
    UpdateLayout();
    Redraw();
    ControlsChanged();
    Error(TextF(Msg::AeCannotOpenFile, {Num(st)}));
    return st;
  }
  // SampleRate takes the imported rate only here, so a failed open keeps the previous rate.
  SampleRate = rate;
  SelStart = SelEnd = 0;
  CursorPos = 0;
  UpdateLayout();
  // A new clip starts with no clipboard. Setting ZoomSet before ResetZoom makes the whole clip
  // fit, and later insertions keep whatever zoom the user picks.
  ClipboardFilled = false;
  ZoomSet = true;
  ResetZoom();
  ControlsChanged();
  return st;
}

// Playback stops first so the clip is not read by the output while it is being saved. Failures go
// through Message rather than Error, the WAV text serves as the default failure message, and the
// result is true only for kStatusOk.
bool AudioEditor::SaveClip(const std::filesystem::path& file) {
  Stop();
  int st = kStatusOk;
  Msg failure = Msg::AeCannotSaveWav;
  switch (SoundKindOf(file)) {
    case SoundFileKind::Mp3:
      st = memSaveMp3(Clip, file, SampleRate, 64, EngineProgress());
      failure = Msg::AeCannotSaveMp3;
      break;
    case SoundFileKind::Raw:
      st = memSaveRaw(Clip, file, SampleRate, false, EngineProgress());
      failure = Msg::AeCannotSaveRaw;
      break;
    case SoundFileKind::Wav:
      st = memSaveWav(Clip, file, SampleRate, false, EngineProgress());
      break;
  }
  ResetProgress();
  if (st != kStatusOk) Message(TextF(failure, {Num(st)}));
  return st == kStatusOk;
}

// The error_code overloads of remove do not throw, so a missing temporary file is not an error.
// The clip itself is kept; only the temporary files, history and clipboard flag go.
void AudioEditor::Close() {
  Stop();
  std::error_code ec;
  std::filesystem::remove(RecordFile(), ec);
  std::filesystem::remove(ClipboardFile(), ec);
  history_.Clear();
  ClipboardFilled = false;
}

// Returns to the start-up state: empty clip, 22050 Hz, zoom 1 and no fitted zoom, so the next clip
// that gains samples is fitted again.
void AudioEditor::ResetEditor() {
  Stop();
  Zoom = MinZoom = 1.0;
  SampleRate = 22050;
  ZoomSet = false;
  State = kIdle;
  ClipboardFilled = false;
  SelStart = SelEnd = CursorPos = 0;
  Clip.Count = 0;
  history_.Clear();
  UpdateLayout();
  Redraw();
  ControlsChanged();
}

// ---------------------------------------------------------------------------------------------------------
// View.

void AudioEditor::SetRange() {
  // scroll_range_ is the clip's width in pixels at the current zoom, rounded. For example, 100000
  // samples at zoom 0.01 give 1000 pixels. The current position is then re-clamped to the new
  // range.
  scroll_range_ = Trunc(TotalSamples * Zoom + 0.5);
  SetScrollPosition(scroll_pos_);
}

// Positions are in pixels and are kept between 0 and range - width. Example: a range of 1000 and a
// width of 400 allow at most 600, which at zoom 0.01 makes FirstVisible 60000.
void AudioEditor::SetScrollPosition(double position) {
  const double limit = std::max<double>(0.0, static_cast<double>(scroll_range_ - width_));
  scroll_pos_ = std::clamp(position, 0.0, limit);
  FirstVisible = Round(scroll_pos_ / Zoom);
}

void AudioEditor::UpdateLayout() {
  TotalSamples = Clip.Count;
  // MinZoom is the zoom that fits the whole clip in the view; a clip no longer than the view gets
  // 1. Example: width 800 and 80000 samples give 0.01. If the clip would then be narrower than the
  // view, the zoom snaps back to MinZoom.
  MinZoom = Clip.Count > width_ ? static_cast<double>(width_) / Clip.Count : 1.0;
  if (width_ >= TotalSamples * Zoom) Zoom = MinZoom;
  SetRange();
}

// Fits the zoom only when no zoom has been chosen yet for this clip, which is the first insertion
// into an empty clip.
void AudioEditor::FitZoomIfUnset() {
  if (ZoomSet || Clip.Count == 0) return;
  Zoom = MinZoom;
  SetRange();
  ZoomSet = true;
}

// Half-open range: from FirstVisible up to, but not including, FirstVisible + width / Zoom. At
// zoom 0.5 and width 400 that is 800 samples.
bool AudioEditor::InView(std::int64_t v) const { return FirstVisible <= v && v < FirstVisible + width_ / Zoom; }

// Keeps one sample at the same pixel while the zoom changes: the cursor if it is visible,
// otherwise the sample at the middle of the view. Example: cursor 1000, FirstVisible 800, zoom 1
// puts the cursor at pixel 200. At zoom 0.5 the scroll becomes 300 and FirstVisible 600, so
// XOfSample(1000) is 200 again.
void AudioEditor::ApplyZoomAround(double new_zoom) {
  std::int32_t anchor_sample;
  int anchor_pixel;
  if (InView(CursorPos)) {
    anchor_sample = CursorPos;
    anchor_pixel = Trunc(Zoom * (CursorPos - FirstVisible));
  } else {
    anchor_sample = Trunc((width_ / 2.0 + scroll_pos_) / Zoom);
    anchor_pixel = width_ / 2;
  }
  Zoom = new_zoom;
  scroll_range_ = Trunc(TotalSamples * Zoom + 0.5);
  SetScrollPosition(anchor_sample * Zoom - anchor_pixel);
  Redraw();
  ControlsChanged();
}

// Doubling never passes 1.0 (one pixel per sample), and halving in ZoomOut never drops below
// MinZoom; Controls enables the keys within the same bounds.
void AudioEditor::ZoomIn() { ApplyZoomAround(std::min(1.0, Zoom * 2)); }

void AudioEditor::ZoomOut() {
  const double z = Zoom / 2;
  ApplyZoomAround(z > MinZoom ? z : MinZoom);
}

void AudioEditor::MaxZoom() { ApplyZoomAround(1.0); }

void AudioEditor::ResetZoom() {
  Zoom = MinZoom;
  SetRange();
  Redraw();
  ControlsChanged();
}

// SelStart = SelEnd empties the selection at its end point; it does not move the selection to the
// cursor.
void AudioEditor::First() {
  CursorPos = 0;
  SetScrollPosition(0);
  SelStart = SelEnd;
  Redraw();
}

void AudioEditor::Last() {
  CursorPos = std::max(0, Clip.Count - 1);
  // The argument is counted in samples, and SetScrollPosition clamps it to the scroll range.
  SetScrollPosition(Clip.Count - width_ - 1);
  SelStart = SelEnd;
  Redraw();
}

// Relative to MinZoom, so the fitted view reads 100%. Example: MinZoom 0.01 and zoom 0.04 read
// 400%.
std::string AudioEditor::ZoomLabel() const { return Num(Round(Zoom * 100 / MinZoom)) + "%"; }

// FirstVisible is recomputed from the pixel scroll position and kept on a sample of the clip
// before the view is told to repaint.
void AudioEditor::Redraw() {
  FirstVisible = Round(scroll_pos_ / Zoom);
  ClampFirstVisible();
  Changed();
}

void AudioEditor::ClampFirstVisible() { FirstVisible = std::clamp(FirstVisible, 0, std::max(0, Clip.Count - 1)); }

// The first sample drawn: sample by sample the view ends at the clip's end; below that the columns
// start at FirstVisible, or at 0 when the whole clip fits.
int AudioEditor::DrawFirstVisible() {
  if (Zoom >= 1.0) {
    // This writes FirstVisible, so drawing can move the view. Example at zoom 1: width 800, a clip
    // of 1000 samples and FirstVisible 500 become 1000 - 801 = 199.
    if (FirstVisible + width_ + 1 > Clip.Count) FirstVisible = Clip.Count - (width_ + 1);
  } else if (Zoom > MinZoom) {
    // Between MinZoom and 1 the view is pulled back just far enough that the columns run to the
    // clip's end.
    if (!(Clip.Count > (width_ + 1) / Zoom + FirstVisible)) FirstVisible = Clip.Count - Trunc((width_ + 1) / Zoom);
  } else {
    FirstVisible = 0;
  }
  FirstVisible = std::max(0, FirstVisible);
  return FirstVisible;
}

std::vector<WaveLine> AudioEditor::WaveLines() {
  std::vector<WaveLine> lines;
  const std::int32_t start = DrawFirstVisible();
  const auto y = [this](int v) { return center_y_ - Trunc(v * v_scale_); };
  // The zoom never exceeds 1, so this branch means one sample per pixel, with segments joining
  // neighbouring samples. A clip with a single visible sample gets a zero-length line so that
  // something is still drawn.
  if (Zoom >= 1.0) {
    int px = 0, py = 0;
    for (int i = 0; i < width_ && start + i < Clip.Count; ++i) {
      const int yy = y(Clip.Samples[start + i]);
      if (i > 0) lines.push_back({px, py, i, yy});
      px = i;
      py = yy;
    }
    if (lines.empty() && start < Clip.Count) lines.push_back({0, py, 0, py});
    return lines;
  }
  // Below zoom 1, each column gets one vertical line from the lowest to the highest sample it
  // covers. acc starts at the fraction of start * Zoom so columns stay aligned while scrolling. hi
  // and lo restart at 0, so every line touches the centre. At zoom 0.25 the first column takes 5
  // samples (acc reaches 1.25) and each later column takes 4.
  double acc = start * Zoom - std::floor(start * Zoom);
  int hi = 0, lo = 0, col = 0;
  for (std::int32_t s = start; s < Clip.Count; ++s) {
    acc += Zoom;
    hi = std::max<int>(hi, Clip.Samples[s]);
    lo = std::min<int>(lo, Clip.Samples[s]);
    if (acc > 1.0) {
      lines.push_back({col, y(lo), col, y(hi)});
      if (++col >= width_) break;
      acc -= 1.0;
      hi = lo = 0;
    }
  }
  return lines;
}

// Gives 15 labels about a fourteenth of the width apart. At zoom 1, t is the milliseconds in one
// such gap, and step is raised to the next multiple of 5 above it. Example: width 700 at 22050 Hz
// gives t ≈ 2.27 and a step of 5 ms, or 110.25 samples, drawn 110 pixels apart. first is
// FirstVisible's time cut down to a whole step.
std::vector<RulerTick> AudioEditor::RulerTicks() const {
  std::vector<RulerTick> ticks;
  if (SampleRate == 0 || Zoom <= 0) return ticks;
  const double rate = SampleRate;
  if (Zoom >= 1.0) {
    const double t = width_ * 1000.0 / 14 / Zoom / rate;
    const std::int64_t step = static_cast<std::int64_t>(t / 5) * 5 + 5;
    const std::int64_t first = static_cast<std::int64_t>(FirstVisible * (1000.0 / rate) / step) * step;
    const double s = rate * step / 1000;
    int x = Trunc((rate * (first + step) / 1000 - FirstVisible) * Zoom) - Trunc(s);
    for (int i = 0; i < 15; ++i, x += Trunc(s)) ticks.push_back({x, FormatTime(first + i * step)});
    return ticks;
  }
  // Below zoom 1 the step is the gap's milliseconds cut to a whole number plus 1. While playing,
  // labels follow the step grid; otherwise each label is read back from its pixel so it names the
  // sample drawn there, and it is never below 0.
  const std::int64_t step = static_cast<std::int64_t>(width_ * 1000.0 / 14 / Zoom / rate + 1);
  const double p = step * Zoom * rate / 1000;
  const std::int64_t first = static_cast<std::int64_t>(FirstVisible * (1000.0 / rate) / step) * step;
  double x = ((first + step) * rate / 1000 - FirstVisible) * Zoom - p;
  for (int i = 0; i < 15; ++i, x += p) {
    const int px = Trunc(x);
    const std::int64_t ms =
        State == kPlaying ? first + i * step : static_cast<std::int64_t>((px / Zoom + FirstVisible) / rate * 1000);
    ticks.push_back({px, FormatTime(std::max<std::int64_t>(0, ms))});
  }
  return ticks;
}

bool AudioEditor::SelectionCoversView() const {
  return HasSelection() && SelStart <= FirstVisible && SelEnd >= FirstVisible + width_ / Zoom;
}

// Returns the pixel span to shade. An end outside the view is drawn at the view's edge, and
// nothing is returned when there is no selection or when it lies wholly outside the view.
std::optional<std::pair<int, int>> AudioEditor::SelectionBand() const {
  if (!HasSelection()) return std::nullopt;
  if (SelectionCoversView()) return std::make_pair(0, width_);
  const bool start_in = InView(SelStart), end_in = InView(SelEnd);
  if (!start_in && !end_in) return std::nullopt;
  return std::make_pair(start_in ? XOfSample(SelStart) : 0, end_in ? XOfSample(SelEnd) : width_);
}

// Also pulls a stale cursor back into a clip that has shrunk; this is why the method is not const.
std::optional<int> AudioEditor::CursorX() {
  CursorPos = std::min(CursorPos, Clip.Count);
  if (!InView(CursorPos)) return std::nullopt;
  return XOfSample(CursorPos);
}

// SampleAtX rounds and XOfSample truncates, so below zoom 1 they are not exact inverses. At zoom
// 0.5, x = 3 gives FirstVisible + 6, while FirstVisible + 7 also maps to x = 3.
std::int32_t AudioEditor::SampleAtX(int x) const { return Round(x / Zoom) + FirstVisible; }
int AudioEditor::XOfSample(std::int32_t sample) const { return Trunc(Zoom * (sample - FirstVisible)); }

// ---------------------------------------------------------------------------------------------------------
// Selection.

void AudioEditor::MouseDown(int x, int y) {
  // Clicks on the ruler strip, on an empty clip or while playing or recording are ignored. A click
  // sets the cursor, the anchor and an empty selection all at one sample.
  if (Clip.Count <= 0 || y < 15 || State != kIdle) return;
  Selecting = true;
  CursorPos = std::clamp(SampleAtX(x), 0, Clip.Count - 1);
  Anchor = SelStart = SelEnd = CursorPos;
  Overlay();
  ControlsChanged();
}

void AudioEditor::MouseMove(int x) {
  if (!Selecting) return;
  // Beyond either edge the selection is left alone and SelScrollTick takes over, scrolling toward
  // that side.
  if (x < 0 || x > width_) {
    ScrollLeft = x < 0;
    ScrollStep = 5;
    AutoScroll = true;
    return;
  }
  AutoScroll = false;
  // The dragged end is made even and kept in [0, Count]. The selection may end at Count, while a
  // clicked cursor stays at Count - 1 at most.
  const std::int32_t v = std::clamp(Even(Trunc(x / Zoom) + FirstVisible), 0, Clip.Count);
  if (v > Anchor) {
    SelStart = Anchor;
    SelEnd = v;
  } else {
    SelStart = v;
    SelEnd = Anchor;
  }
  Overlay();
}

void AudioEditor::MouseUp() {
  if (!Selecting) return;
  Selecting = false;
  AutoScroll = false;
  ControlsChanged();
}

// On each tick while dragging past an edge, the view scrolls by ScrollStep pixels and the moving
// end of the selection follows the view's edge while the anchor end stays. The swap keeps SelStart
// ≤ SelEnd when the drag crosses the anchor. The step grows by one pixel per tick up to the view's
// width, so a longer hold scrolls faster.
void AudioEditor::SelScrollTick() {
  if (!AutoScroll) {
    Overlay();
    return;
  }
  if (ScrollLeft) {
    SetScrollPosition(scroll_pos_ - ScrollStep);
    if (FirstVisible <= SelStart) SelStart = FirstVisible;
    if (Anchor < SelEnd)
      SelEnd = FirstVisible;
    else if (Anchor > SelEnd)
      SelEnd = Anchor;
  } else {
    SetScrollPosition(scroll_pos_ + ScrollStep);
    const std::int32_t l = std::min(Trunc(width_ / Zoom) + FirstVisible, Clip.Count);
    if (l >= SelEnd) SelEnd = l;
    if (Anchor > SelStart)
      SelStart = l;
    else if (Anchor < SelStart)
      SelStart = Anchor;
  }
  if (SelStart > SelEnd) std::swap(SelStart, SelEnd);
  if (ScrollStep < width_) ++ScrollStep;
  Redraw();
}

// Scrolls only when the cursor has left the view: to the left it becomes the first column, to the
// right the last one. Otherwise only the overlay is repainted.
void AudioEditor::ScrollToCursorAfterMove() {
  if (CursorPos < FirstVisible) {
    SetScrollPosition(CursorPos * Zoom);
    Redraw();
  } else if (CursorPos > FirstVisible + Round(width_ / Zoom)) {
    SetScrollPosition(CursorPos * Zoom - width_);
    Redraw();
  } else {
    Overlay();
  }
}

// Returns true for each key it handles. Every command key is gated by the Controls() state taken
// on entry, so a key does only what its button would allow. The Control key itself and any key
// without Ctrl end keyboard selection, so the next Ctrl+arrow starts a fresh one.
bool AudioEditor::KeyDown(EditorKey key, bool ctrl) {
  const AudioEditorControls c = Controls();
  if (key == EditorKey::Control) {
    KeySelecting = 0;
    return false;
  }
  if (!ctrl) {
    KeySelecting = 0;
    switch (key) {
      case EditorKey::Enter:
        if (c.Play) Play();
        return true;
      case EditorKey::Space:
        if (c.Stop) Stop();
        return true;
      case EditorKey::Left:
        if (State == kIdle && Clip.Count > 0 && CursorPos > 0) {
          // One press moves one pixel's worth, Round(1 / Zoom) samples: 1 at zoom 1, 100 at zoom
          // 0.01, and 2 at zoom 0.4 because 2.5 rounds to even.
          CursorPos = std::max(0, CursorPos - Round(1 / Zoom));
          ScrollToCursorAfterMove();
        }
        return true;
      case EditorKey::Right:
        if (State == kIdle && CursorPos < Clip.Count - 1) {
          CursorPos = std::min(Clip.Count - 1, CursorPos + Round(1 / Zoom));
          ScrollToCursorAfterMove();
        }
        return true;
      case EditorKey::Delete:
        if (c.Del) Delete();
        return true;
      default:
        return false;
    }
  }
  switch (key) {
    case EditorKey::Left:
    case EditorKey::Right:
      if (State != kIdle || Clip.Count == 0) return true;
      // The first Ctrl+arrow only starts an empty selection at the cursor without moving; later
      // presses move the cursor and stretch the selection from the anchor.
      if (KeySelecting == 0) {
        Anchor = SelStart = SelEnd = CursorPos;
        KeySelecting = -1;
        Overlay();
        ControlsChanged();
        return true;
      }
      if (key == EditorKey::Left)
        CursorPos = std::max(0, CursorPos - Round(1 / Zoom));
      else
        CursorPos = std::min(Clip.Count - 1, CursorPos + Round(1 / Zoom));
      SelStart = std::min(Anchor, CursorPos);
      SelEnd = std::max(Anchor, CursorPos);
      ScrollToCursorAfterMove();
      ControlsChanged();
      return true;
    case EditorKey::C:
      if (c.Copy) Copy();
      return true;
    case EditorKey::X:
      if (c.Cut) Cut();
      return true;
    case EditorKey::V:
      if (c.Paste) Paste();
      return true;
    case EditorKey::Z:
      if (c.Undo) Undo();
      return true;
    case EditorKey::Y:
      if (c.Redo) Redo();
      return true;
    case EditorKey::R:
      if (c.Record) Record();
      return true;
    case EditorKey::Plus:
      if (c.ZoomIn) ZoomIn();
      return true;
    case EditorKey::Minus:
      if (c.ZoomOut) ZoomOut();
      return true;
    default:
      return false;
  }
}

// ---------------------------------------------------------------------------------------------------------
// Edit commands.

std::pair<std::int32_t, std::int32_t> AudioEditor::EditRange() const {
  // Without a selection the range runs from 0 to Count - 2, so a clip of fewer than three samples
  // gives an empty range, which ChangeEditRange skips.
  if (HasSelection()) return {SelStart, SelEnd};
  return {0, std::max(0, Clip.Count - 2)};
}

// Saves the samples a command is about to change or remove; without them the command must not run.
bool AudioEditor::PushChange(std::uint8_t kind, std::int32_t start, std::int32_t end) {
  // history_ stores the kind, position and length end - start along with the clip. If that fails,
  // the caller returns before touching the clip, so every change has its undo step.
  const int st =
      history_.PushUndo(kind, static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end - start), Clip);
  if (st != kStatusOk) {
    Error(TextF(Msg::AeCannotUndo, {Num(st)}));
    return false;
  }
  return true;
}

// Records what an insertion really added, which may be less than asked when it failed part way.
void AudioEditor::PushInsertion(std::uint8_t kind, std::int32_t position, std::int32_t count0) {
  // added is how much the clip really grew. Example: count0 5000 and Count 7205 record 2205
  // samples; nothing is recorded when nothing was added.
  const std::int32_t added = Clip.Count - count0;
  if (added > 0) history_.PushUndo(kind, static_cast<std::uint32_t>(position), static_cast<std::uint32_t>(added), Clip);
}

// After samples went in at the cursor: records them for undo, selects them and shows the new length.
void AudioEditor::FinishInsertion(std::uint8_t kind, std::int32_t count0) {
  // The new samples end up selected. With the numbers above and the cursor at 1000, the selection
  // is 1000 to 3205.
  PushInsertion(kind, CursorPos, count0);
  SelStart = CursorPos;
  SelEnd = CursorPos + (Clip.Count - count0);
  UpdateLayout();
  FitZoomIfUnset();
  Redraw();
  ControlsChanged();
}

// The selection is clamped into the clip before its samples are saved. Afterwards the cursor and
// the empty selection sit at the point of deletion, and a clip deleted to nothing is fitted again
// on its next insertion.
void AudioEditor::Delete() {
  if (Busy != 0 || !HasSelection()) return;
  BusyScope busy(*this);
  SelStart = std::clamp(SelStart, 0, Clip.Count);
  SelEnd = std::clamp(SelEnd, SelStart, Clip.Count);
  if (!PushChange(kKindDelete, SelStart, SelEnd)) return;
  memDelete(Clip, SelStart, SelEnd, EngineProgress());
  ResetProgress();
  CursorPos = SelEnd = SelStart;
  UpdateLayout();
  if (Clip.Count == 0) ZoomSet = false;
  Redraw();
  ControlsChanged();
}

// Without a selection, Copy only sets ClipboardFilled and leaves the clipboard file as it is. With
// one, both ends are first cut to even values and the samples are written as raw bytes through
// AppendSamples.
void AudioEditor::Copy() {
  if (Busy != 0) return;
  ClipboardFilled = true;
  if (HasSelection()) {
    SelStart = Even(SelStart);
    SelEnd = Even(SelEnd);
    std::ofstream out(ClipboardFile(), std::ios::binary | std::ios::trunc);
    if (!out) {
      ClipboardFilled = false;
      Error(TextF(Msg::AeCannotCreateClipboard, {SystemError()}));
      ControlsChanged();
      return;
    }
    std::string bytes;
    const std::int32_t end = std::min(SelEnd, Clip.Count);
    if (end > SelStart) AppendSamples(bytes, Clip.Samples.data() + SelStart, static_cast<std::size_t>(end - SelStart));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    // After a failed write the file is cut to zero length and the flag cleared, so Paste will not
    // offer a partly written clipboard.
    if (!out) {
      const std::string why = SystemError();
      out.close();
      std::error_code ec;
      std::filesystem::resize_file(ClipboardFile(), 0, ec);
      ClipboardFilled = false;
      Error(TextF(Msg::AeCannotWriteClipboard, {why}));
    }
  }
  Overlay();
  ControlsChanged();
}

void AudioEditor::Cut() {
  if (Busy != 0 || !HasSelection()) return;
  // Copy clears ClipboardFilled when it fails, and that is what the next test reads.
  Copy();
  // The cut samples must reach the clipboard before they leave the clip.
  if (ClipboardFilled) Delete();
}

// Without a clipboard, Paste only refreshes the controls. Otherwise the raw samples are read in at
// the cursor, and any samples inserted before an error stay and are recorded as one undo step.
void AudioEditor::Paste() {
  if (Busy != 0) return;
  if (!ClipboardFilled) {
    ControlsChanged();
    return;
  }
  BusyScope busy(*this);
  std::ifstream in(ClipboardFile(), std::ios::binary);
  if (!in) {
    ClipboardFilled = false;
    Error(TextF(Msg::AeCannotOpenClipboard, {SystemError()}));
    ControlsChanged();
    return;
  }
  CursorPos = std::clamp(CursorPos, 0, Clip.Count);
  const std::int32_t count0 = Clip.Count;
  try {
    if (const int st = memImportRawPcm(Clip, in, EngineProgress(), CursorPos); st != kStatusOk)
      Error(TextF(Msg::AeImportRawPcmError, {Num(st)}));
    // A clipboard file that cannot be read must not pass for an empty one.
    if (in.bad()) Error(TextF(Msg::AeCannotPaste, {SystemError()}));
  } catch (const std::exception& e) {
    Error(TextF(Msg::AeCannotPaste, {e.what()}));
  }
  ResetProgress();
  FinishInsertion(kKindPaste, count0);
}

void AudioEditor::ImportFile(const std::filesystem::path& file) {
  if (Busy != 0) return;
  BusyScope busy(*this);
  CursorPos = std::clamp(CursorPos, 0, Clip.Count);
  const std::int32_t count0 = Clip.Count;
  // A file whose samples would take the clip past what it holds is refused before it is read.
  if (count0 + SoundFileSamples(file, SampleRate, true) > kMaxClipSamples) {
    Error(ClipTooLongText(SampleRate));
    return;
  }
  std::uint16_t rate = SampleRate;
  int st = kStatusOk;
  // A file the engine cannot read comes back as a status ("Import Error"); an exception while decoding
  // names the file's kind, and the samples inserted until then stay, as for any status.
  try {
    switch (SoundKindOf(file)) {
      case SoundFileKind::Mp3: {
        Mp3Info info;
        // An MP3 whose header cannot be read gets status -1 and is reported as an import error
        // without decoding.
        if (!ReadMp3Info(file, info)) {
          st = -1;
          break;
        }
        // When an inner catch reports the error, st stays kStatusOk, so no second "Import Error"
        // message follows; samples inserted so far stay and are recorded.
        try {
          st = memImportMp3(file, Clip, rate, SampleRate, true, true, CursorPos, EngineProgress());
        } catch (const std::exception& e) {
          Error(TextF(Msg::AeCannotOpenMp3, {e.what()}));
        }
        break;
      }
      case SoundFileKind::Raw:
        st = memImportRaw(file, Clip, rate, SampleRate, true, true, CursorPos, EngineProgress());
        break;
      case SoundFileKind::Wav:
        try {
          st = memImportWav(file, Clip, rate, SampleRate, true, true, CursorPos, EngineProgress());
        } catch (const std::exception& e) {
          Error(TextF(Msg::AeCannotOpenWav, {e.what()}));
        }
        break;
    }
  } catch (const std::exception& e) {
    Error(TextF(Msg::AeImportFailed, {e.what()}));
  }
  ResetProgress();
  if (st != kStatusOk) Message(TextF(Msg::AeImportError, {Num(st)}));
  FinishInsertion(kKindImport, count0);
}

void AudioEditor::InsertSilence(std::int32_t milliseconds) {
  // A duration of zero or less does nothing. Unlike paste and import, the selection is left where
  // it was.
  if (Busy != 0 || milliseconds <= 0) return;
  BusyScope busy(*this);
  CursorPos = std::clamp(CursorPos, 0, Clip.Count);
  const std::int32_t count0 = Clip.Count;
  memInsertSilence(Clip, CursorPos, milliseconds, SampleRate, EngineProgress());
  ResetProgress();
  PushInsertion(kKindSilence, CursorPos, count0);
  UpdateLayout();
  FitZoomIfUnset();
  Redraw();
  ControlsChanged();
}

// The clip's length does not change here, so there is no UpdateLayout; only the undo data and a
// redraw are needed.
void AudioEditor::SilenceSelection() {
  if (Busy != 0 || !HasSelection()) return;
  BusyScope busy(*this);
  if (!PushChange(kKindChange, SelStart, SelEnd)) return;
  memSilence(Clip, SelStart, SelEnd, EngineProgress());
  ResetProgress();
  Redraw();
  ControlsChanged();
}

void AudioEditor::AdjustVolume(int percent) {
  // 100 percent changes nothing, so no undo step is stored.
  if (percent == 100) return;
  ChangeEditRange(kKindChange, [this, percent](std::int32_t s, std::int32_t e) {
    memAdjustVolume(Clip, s, e, percent, EngineProgress());
  });
}

// Runs an engine command over the selection, or the whole clip without one, after saving what it changes.
void AudioEditor::ChangeEditRange(std::uint8_t kind, const std::function<void(std::int32_t, std::int32_t)>& change) {
  // On an empty range or a failed undo save the command returns inside the scope, and the controls
  // are still refreshed by the BusyScope destructor.
  if (Busy != 0) return;
  BusyScope busy(*this);
  const auto [s, e] = EditRange();
  if (s >= e || !PushChange(kind, s, e)) return;
  change(s, e);
  ResetProgress();
  Redraw();
  ControlsChanged();
}

void AudioEditor::Normalize() {
  ChangeEditRange(kKindChange, [this](std::int32_t s, std::int32_t e) { memNormalize(Clip, s, e, EngineProgress()); });
}

void AudioEditor::FadeIn() {
  ChangeEditRange(kKindFade, [this](std::int32_t s, std::int32_t e) { memFade(Clip, s, e, 0, 100, EngineProgress()); });
}

void AudioEditor::FadeOut() {
  ChangeEditRange(kKindFade, [this](std::int32_t s, std::int32_t e) { memFade(Clip, s, e, 100, 0, EngineProgress()); });
}

void AudioEditor::Undo() {
  if (history_.CanUndo()) StepHistory(false);
}

void AudioEditor::Redo() {
  if (history_.CanRedo()) StepHistory(true);
}

// Undoes or redoes one step; the samples the step brings back into the clip end up selected.
void AudioEditor::StepHistory(bool redo) {
  if (Busy != 0 || State != kIdle) return;
  BusyScope busy(*this);
  TAudioOperation op;
  const int st = redo ? history_.Redo(Clip, op, EngineProgress()) : history_.Undo(Clip, op, EngineProgress());
  ResetProgress();
  if (st != kStatusOk) Error(TextF(Msg::AeCannotUndo, {Num(st)}));
  // Redoing an insertion or undoing a deletion brings samples back, and those are selected from
  // the step's position and length. Every other outcome, including a failed step, leaves an empty
  // selection. The clamps below keep the selection and cursor inside a clip that may now be
  // shorter.
  if (st == kStatusOk && (redo ? IsInsertKind(op.Kind) : IsDeleteKind(op.Kind))) {
    SelStart = static_cast<std::int32_t>(op.Position);
    SelEnd = static_cast<std::int32_t>(op.Position + op.Length);
  } else {
    SelStart = SelEnd;
  }
  SelEnd = std::clamp(SelEnd, 0, Clip.Count);
  SelStart = std::clamp(SelStart, 0, SelEnd);
  CursorPos = std::clamp(CursorPos, 0, Clip.Count);
  UpdateLayout();
  if (Clip.Count == 0) ZoomSet = false;
  FitZoomIfUnset();
  Redraw();
  ControlsChanged();
}

// ---------------------------------------------------------------------------------------------------------
// Playback and recording.

void AudioEditor::Play() {
  if (State != kIdle || Busy != 0 || !output_) return;
  if (Clip.Count - CursorPos < 256) return;  // less than one output buffer
  // SavedCursor is where Stop puts the cursor back; a selection plays from its start.
  SavedCursor = CursorPos;
  if (HasSelection()) CursorPos = SelStart;
  // An off-screen start is placed 50 pixels from the right edge, the same column at which
  // MarkerTick starts scrolling.
  if (!InView(CursorPos)) {
    FirstVisible = std::max(0, CursorPos - Round((width_ - 50) / Zoom));
    ClampFirstVisible();
    Changed();
  }
  if (HasSelection()) {
    PlayStart = SelStart;
    PlayEnd = std::min(SelEnd, Clip.Count);
    // With a selection, the view follows playback only when the selection is not fully visible.
    // Without one it always follows, and playback stops one sample before the clip's end.
    FollowPlay = SelStart < FirstVisible || SelEnd >= Trunc(FirstVisible + width_ / Zoom);
  } else {
    PlayStart = CursorPos;
    PlayEnd = Clip.Count - 1;
    FollowPlay = true;
  }
  MarkerX = Round((PlayStart - FirstVisible) * Zoom);
  PlayPos = PlayStart;
  output_->SetFormat(SampleRate, 16, 1);
  output_->SetBuffers(kOutputBufferBytes, kOutputBuffers);
  // State becomes kPlaying before Start because FillBuffer delivers nothing in any other state; a
  // failed Start returns to idle with the cursor restored.
  State = kPlaying;
  ControlsChanged();
  if (!output_->Start()) {
    State = kIdle;
    CursorPos = SavedCursor;
    Error(TextF(Msg::AeCannotStartPlaying, {output_->ErrorText()}));
    Redraw();
    ControlsChanged();
  }
}

// size is the buffer's capacity in bytes on entry and the bytes written on return, at most 512 / 2
// = 256 samples for these buffers. Samples go out low byte first. The function returns false with
// size 0 at the end of the range, when not playing, or when the clip has become shorter than
// PlayEnd.
bool AudioEditor::FillBuffer(std::uint8_t* buffer, std::uint32_t& size) {
  if (PlayPos >= PlayEnd || State != kPlaying || PlayEnd > Clip.Count) {
    size = 0;
    return false;
  }
  const std::uint32_t n = std::min<std::uint32_t>(size / 2, static_cast<std::uint32_t>(PlayEnd - PlayPos));
  for (std::uint32_t i = 0; i < n; ++i) {
    const auto v = static_cast<std::uint16_t>(Clip.Samples[PlayPos + i]);
    buffer[2 * i] = static_cast<std::uint8_t>(v & 0xFF);
    buffer[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
  }
  size = n * 2;
  PlayPos += static_cast<std::int32_t>(n);
  return true;
}

// When the output stops on its own, for example when FillBuffer has nothing more, the editor
// leaves playing the same way as a user stop.
void AudioEditor::OnOutputStop() {
  output_playing_ = false;
  if (State == kPlaying) Stop();
}

// The played position is SamplesPlayed plus PlayStart, capped at Count. Near the end, fully zoomed
// out or when not following, only the cursor moves. Otherwise the marker moves right until column
// width - 50 and then the view scrolls under it. Example: width 800, zoom 0.5, marker at 750 and
// position 10000 give FirstVisible 8500 with the cursor at 10000.
void AudioEditor::MarkerTick() {
  if (State != kPlaying || !output_) return;
  const std::int32_t c =
      static_cast<std::int32_t>(std::min<std::int64_t>(output_->SamplesPlayed() + PlayStart, Clip.Count));
  if (c + width_ >= Clip.Count || Zoom <= MinZoom || !FollowPlay) {
    if (c != CursorPos) {
      CursorPos = c;
      Overlay();
    }
    return;
  }
  const int a = width_ - 50;
  if (MarkerX == a) {
    FirstVisible = std::max(0, c - Round(MarkerX / Zoom));
    CursorPos = FirstVisible + Round(MarkerX / Zoom);
    Changed();
    return;
  }
  const int x = Round((c - FirstVisible) * Zoom);
  if (a > MarkerX && a > x) {
    CursorPos = c;
    MarkerX = x;
    Overlay();
  } else if (a < MarkerX && a < x) {
    FirstVisible = Zoom <= MinZoom ? 0 : c;
    MarkerX = x;
  } else {
    // Puts the marker on the follow column so that the next tick takes the scrolling branch.
    MarkerX = a;
  }
}

// Lets only the device of the current state do its pending work.
void AudioEditor::Pump() {
  if (output_ && State == kPlaying) output_->Pump();
  if (input_ && State == kRecording) input_->Pump();
}

// Stopping playback restores the cursor saved by Play, clamped to the clip. Stopping a recording
// inserts what was recorded. When idle, nothing happens.
void AudioEditor::Stop() {
  if (State == kPlaying) {
    State = kIdle;
    if (output_) output_->StopNow();
    CursorPos = std::min(SavedCursor, Clip.Count);
    Redraw();
    ControlsChanged();
  } else if (State == kRecording) {
    StopRecording();
  }
}

void AudioEditor::Record() {
  if (State != kIdle || Busy != 0 || !input_) return;
  if (record_stream_.is_open()) record_stream_.close();
  // The file is opened for both writing and reading because StopRecording reads the samples back
  // through this same stream.
  record_stream_.open(RecordFile(), std::ios::in | std::ios::out | std::ios::binary | std::ios::trunc);
  if (!record_stream_) {
    record_stream_.close();
    Error(TextF(Msg::AeCannotCreateTemp, {SystemError()}));
    return;
  }
  recorded_bytes_ = 0;
  record_level_ = 0;
  // At the clip's own rate, so the recording plays at the right speed inside the clip.
  if (!input_->Start(SampleRate, SampleRate / 10)) {
    record_stream_.close();
    Error(TextF(Msg::AeCannotStartRecording, {input_->ErrorText()}));
    return;
  }
  State = kRecording;
  ControlsChanged();
}

// The level is updated even when the file is closed. A failed write clears the stream's error
// state so later chunks are still tried, and each failing chunk is reported. Only bytes written
// count toward the recording time. The level is capped because abs(-32768) is 32768.
void AudioEditor::OnRecorded(const std::int16_t* samples, std::size_t n) {
  int peak = 0;
  for (std::size_t i = 0; i < n; ++i) peak = std::max(peak, std::abs(int(samples[i])));
  std::string bytes;
  AppendSamples(bytes, samples, n);
  record_level_ = std::min(peak, 32767);
  if (!record_stream_.is_open()) return;
  record_stream_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!record_stream_) {
    record_stream_.clear();
    Error(TextF(Msg::AeCannotRecord, {SystemError()}));
    return;
  }
  recorded_bytes_ += static_cast<std::int64_t>(bytes.size());
  Overlay();
}

void AudioEditor::StopRecording() {
  // The device stops first so that no OnRecorded call writes to the stream while it is being read
  // back.
  input_->Stop();
  record_level_ = 0;
  try {
    BusyScope busy(*this);
    record_stream_.flush();
    CursorPos = std::clamp(CursorPos, 0, Clip.Count);
    const std::int32_t count0 = Clip.Count;
    // The recorded samples go in at the cursor and end up selected, as in FinishInsertion.
    // Whatever happens, including an exception, the stream is closed and the editor returns to
    // idle with its layout updated.
    if (const int st = memImportRawPcm(Clip, record_stream_, EngineProgress(), CursorPos); st != kStatusOk)
      Error(TextF(Msg::AeImportRawPcmError, {Num(st)}));
    ResetProgress();
    PushInsertion(kKindRecord, CursorPos, count0);
    SelStart = CursorPos;
    SelEnd = CursorPos + (Clip.Count - count0);
  } catch (const std::exception& e) {
    Error(TextF(Msg::AeStopRecordError, {e.what()}));
  }
  record_stream_.close();
  State = kIdle;
  UpdateLayout();
  FitZoomIfUnset();
  Redraw();
  ControlsChanged();
}

// ---------------------------------------------------------------------------------------------------------
// Control states and the status line.

AudioEditorControls AudioEditor::Controls() const {
  AudioEditorControls c;
  // A command that finds another one running does nothing (Busy), so the buttons need not follow it.
  const bool idle = State == kIdle;
  // Commands that draw, play or change the whole clip need at least two samples.
  const bool two = Clip.Count >= 2;
  c.View = idle;
  c.Stop = State != kIdle;
  c.ZoomIn = idle && two && Zoom < 1.0;
  c.ZoomOut = idle && two && Zoom > MinZoom;
  c.MaxZoom = c.ResetZoom = c.Volume = c.Silence = c.First = c.Last = idle && two;
  c.Play = c.FadeIn = c.FadeOut = idle && two;
  // Edits wait while playing or recording: the output reads the clip being played.
  c.Del = c.Cut = c.Copy = idle && HasSelection();
  c.Paste = idle && ClipboardFilled;
  c.Undo = idle && history_.CanUndo();
  c.Redo = idle && history_.CanRedo();
  c.Record = idle && InputAvailable();
  c.Import = idle;
  // Save depends only on no engine operation reporting progress and no BusyScope being open, not
  // on State; SaveClip stops playback itself.
  c.Save = ProgressPosition == 0 && Busy == 0;
  return c;
}

// Times are milliseconds derived from sample counts; 22050 samples at 22050 Hz show 1000 ms. An
// empty selection shows zeros. The recording time halves recorded_bytes_ because each sample takes
// two bytes.
AudioEditorStatus AudioEditor::Status() const {
  const auto ms = [this](std::int64_t samples) {
    // Rounded as the sound panel rounds a file's duration, so both show one time for one clip.
    return FormatTime(RoundHalfEven(double(samples) * 1000.0 / std::max<int>(1, SampleRate)));
  };
  AudioEditorStatus s;
  s.Cursor = ms(CursorPos);
  s.Duration = ms(Clip.Count);
  s.Zoom = ZoomLabel();
  s.SelectionEmpty = !HasSelection();
  s.SelStart = s.SelectionEmpty ? FormatTime(0) : ms(SelStart);
  s.SelEnd = s.SelectionEmpty ? FormatTime(0) : ms(SelEnd);
  s.SelDuration = s.SelectionEmpty ? FormatTime(0) : ms(SelEnd - SelStart);
  s.Recording = State == kRecording;
  s.RecordTime = ms(recorded_bytes_ / 2);
  return s;
}

}  // namespace zv
