// The audio editor below its window: view mapping and zoom, selection by mouse and keys, every edit
// command with undo and redo restoring the exact samples, the clipboard file, playback through a fake
// output with the moving marker, recording at the cursor, and open/save.
#include "audio/audio_editor.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "audio/audio_test_kit.h"
#include "audio/fake_wave_device.h"

namespace fs = std::filesystem;
using zv::AudioEditor;
using zv::EditorKey;
using zvtest::Samples;

namespace {

std::vector<std::int16_t> Ramp(int n, int step = 7) {
  std::vector<std::int16_t> v(n);
  for (int i = 0; i < n; ++i) v[i] = static_cast<std::int16_t>((i * step) % 20000 - 10000);
  return v;
}

// An editor over a work folder with fake devices, its messages collected.
struct Rig {
  zvtest::TempDir dir;
  zvtest::FakeWaveOutput* out;
  zvtest::FakeWaveInput* in;
  std::unique_ptr<AudioEditor> ed;
  std::vector<std::string> errors, messages;

  explicit Rig(fs::path folder = {}, bool inputAvailable = true) {
    auto o = std::make_unique<zvtest::FakeWaveOutput>();
    auto i = std::make_unique<zvtest::FakeWaveInput>();
    i->available = inputAvailable;
    out = o.get();
    in = i.get();
    ed = std::make_unique<AudioEditor>(folder.empty() ? dir.path() : folder, std::move(o), std::move(i));
    ed->OnError = [this](const std::string& t) { errors.push_back(t); };
    ed->OnMessage = [this](const std::string& t) { messages.push_back(t); };
  }
  // Opens a 16-bit mono WAV of these samples.
  void Open(const std::vector<std::int16_t>& samples, std::uint32_t rate = 22050) {
    const fs::path f = dir / "clip.wav";
    zvtest::WriteBytes(f, zvtest::WavBytes(zvtest::Wav([&](zvtest::WavSpec& w) {
                         w.rate = rate;
                         w.data = zvtest::Le16(samples);
                       })));
    ASSERT_EQ(ed->OpenClip(f), 0);
  }
  std::vector<std::int16_t> clip() const { return Samples(ed->Clip); }
};

std::vector<std::int16_t> Cut(std::vector<std::int16_t> v, int from, int to) {
  v.erase(v.begin() + from, v.begin() + to);
  return v;
}

}  // namespace

TEST(AudioEditorView, ZoomStepsAndTheirButtonsFollowTheClipWidth) {
  struct Case {
    int count;
    std::vector<std::string> commands;
    double zoom;
    std::string label;
    bool ZoomIn, ZoomOut;
  };
  const std::vector<Case> cases = {
      {500, {}, 1.0, "100%", false, false},  // narrower than the image: 1.0, nothing to zoom
      {500, {"in"}, 1.0, "100%", false, false},
      {7690, {}, 0.1, "100%", true, false},  // fit to 769 columns
      {7690, {"in"}, 0.2, "200%", true, true},
      {7690, {"in", "in", "in", "in"}, 1.0, "1000%", false, true},  // 0.8 * 2 is capped at 1.0
      {7690, {"max"}, 1.0, "1000%", false, true},
      {7690, {"max", "out", "out", "out", "out", "out"}, 0.1, "100%", true, false},  // not below the fit
      {7690, {"max", "reset"}, 0.1, "100%", true, false},
  };
  for (const Case& c : cases) {
    Rig r;
    r.Open(Ramp(c.count));
    for (const std::string& cmd : c.commands) {
      if (cmd == "in") r.ed->ZoomIn();
      if (cmd == "out") r.ed->ZoomOut();
      if (cmd == "max") r.ed->MaxZoom();
      if (cmd == "reset") r.ed->ResetZoom();
    }
    SCOPED_TRACE(testing::Message() << c.count << " samples after " << c.commands.size() << " commands");
    EXPECT_DOUBLE_EQ(r.ed->Zoom, c.zoom);
    EXPECT_EQ(r.ed->ZoomLabel(), c.label);
    EXPECT_EQ(r.ed->Controls().ZoomIn, c.ZoomIn);
    EXPECT_EQ(r.ed->Controls().ZoomOut, c.ZoomOut);
  }
}

TEST(AudioEditorView, SamplesAndColumnsMapBothWaysAtEveryZoom) {
  Rig r;
  r.Open(Ramp(76900));  // min zoom 0.01
  struct Case {
    double scroll;
    int zooms;  // Zoom In presses from the fit
    int x;
    std::int32_t sample;  // Round(x / Zoom) + FirstVisible
    int column;           // Trunc(Zoom * (sample - FirstVisible))
  };
  const std::vector<Case> cases = {
      {0, 0, 0, 0, 0},         {0, 0, 100, 10000, 100},
      {0, 0, 768, 76800, 768}, {0, 2, 7, 175, 7},  // zoom 0.04: 7 / 0.04 = 175
      {400, 2, 10, 10250, 10},                     // first visible Round(400 / 0.04) = 10000
      {1000, 7, 3, 1003, 3},                       // zoom 1.0 (capped), first visible 1000
  };
  for (const Case& c : cases) {
    r.ed->ResetZoom();
    r.ed->CursorPos = -1;  // out of view: zooming keeps the middle instead
    for (int i = 0; i < c.zooms; ++i) r.ed->ZoomIn();
    r.ed->SetScrollPosition(c.scroll);
    r.ed->Redraw();
    SCOPED_TRACE(testing::Message() << "zoom " << r.ed->Zoom << " x " << c.x);
    EXPECT_EQ(r.ed->SampleAtX(c.x), c.sample);
    EXPECT_EQ(r.ed->XOfSample(c.sample), c.column);
  }
}

TEST(AudioEditorView, ColumnsReachTheZeroLineAndDrawingNeverStartsBeforeTheClip) {
  Rig r;
  r.Open(std::vector<std::int16_t>(7690, 16384));  // fit zoom 0.1: ten samples a column
  const auto lines = r.ed->WaveLines();
  ASSERT_FALSE(lines.empty());
  // Centre 151 and 136/32768 pixels per unit for a 291-pixel image: 16384 is 68 pixels up.
  EXPECT_EQ(r.ed->CenterY(), 151);
  EXPECT_EQ(lines[0].Y1, 151);
  EXPECT_EQ(lines[0].Y2, 151 - 68);
  EXPECT_LE(lines.size(), 769u);

  // A cursor left of the view brought into view for playing stays inside the clip.
  Rig s;
  s.Open(Ramp(60000));
  s.ed->MaxZoom();
  s.ed->CursorPos = 10;
  s.ed->SetScrollPosition(20000);
  s.ed->Redraw();
  s.out->failStart = true;
  s.ed->Play();
  EXPECT_GE(s.ed->FirstVisible, 0);
  s.ed->WaveLines();
  EXPECT_GE(s.ed->FirstVisible, 0);
}

TEST(AudioEditorSelection, MouseSelectsEvenRangesFromTheAnchorAndIgnoresTheRuler) {
  Rig r;
  r.Open(Ramp(500));         // zoom 1.0
  r.ed->MouseDown(100, 10);  // the ruler band
  EXPECT_FALSE(r.ed->Selecting);
  EXPECT_EQ(r.ed->CursorPos, 0);

  r.ed->MouseDown(101, 50);
  EXPECT_EQ(r.ed->CursorPos, 101);
  r.ed->MouseMove(207);
  EXPECT_EQ(r.ed->SelStart, 101);
  EXPECT_EQ(r.ed->SelEnd, 206);  // rounded toward zero to even
  r.ed->MouseMove(33);
  EXPECT_EQ(r.ed->SelStart, 32);
  EXPECT_EQ(r.ed->SelEnd, 101);
  r.ed->MouseUp();
  EXPECT_TRUE(r.ed->Controls().Del);

  r.ed->MouseDown(700, 50);  // past the clip: the last sample
  EXPECT_EQ(r.ed->CursorPos, 499);
}

TEST(AudioEditorSelection, DraggingOutsideTheImageScrollsAndGrowsTheStep) {
  Rig r;
  r.Open(Ramp(20000));
  r.ed->MaxZoom();
  r.ed->SetScrollPosition(0);
  r.ed->Redraw();
  r.ed->MouseDown(700, 50);
  r.ed->MouseMove(800);  // right of the image
  ASSERT_TRUE(r.ed->AutoScroll);
  r.ed->SelScrollTick();
  EXPECT_EQ(r.ed->FirstVisible, 5);
  EXPECT_EQ(r.ed->SelStart, 700);
  EXPECT_EQ(r.ed->SelEnd, 5 + 769);
  r.ed->SelScrollTick();
  EXPECT_EQ(r.ed->FirstVisible, 11);  // the step grew to 6
  EXPECT_EQ(r.ed->SelEnd, 11 + 769);
}

TEST(AudioEditorSelection, ArrowKeysMoveByOnePixelAndCtrlArrowsSelect) {
  Rig r;
  r.Open(Ramp(7690));  // zoom 0.1: one pixel is ten samples
  r.ed->KeyDown(EditorKey::Right, false);
  EXPECT_EQ(r.ed->CursorPos, 10);
  r.ed->Last();
  r.ed->KeyDown(EditorKey::Left, false);
  EXPECT_EQ(r.ed->CursorPos, 7689 - 10);

  r.ed->KeyDown(EditorKey::Control, true);
  r.ed->KeyDown(EditorKey::Right, true);  // the first only sets the anchor
  EXPECT_EQ(r.ed->CursorPos, 7679);
  EXPECT_FALSE(r.ed->HasSelection());
  r.ed->KeyDown(EditorKey::Left, true);
  r.ed->KeyDown(EditorKey::Left, true);
  EXPECT_EQ(r.ed->SelStart, 7659);
  EXPECT_EQ(r.ed->SelEnd, 7679);
  r.ed->KeyDown(EditorKey::Other, false);  // a key without Ctrl starts over
  r.ed->KeyDown(EditorKey::Right, true);
  EXPECT_EQ(r.ed->KeySelecting, -1);
  EXPECT_FALSE(r.ed->HasSelection());
}

TEST(AudioEditorCommands, EachCommandIsUndoneAndRedoneToTheExactSamples) {
  const std::vector<std::int16_t> a = Ramp(3000, 13);
  struct Case {
    const char* name;
    std::function<void(AudioEditor&)> run;
    std::function<void(std::vector<std::int16_t>&)> expect;  // from the command's definition, when simple
  };
  const auto select = [](AudioEditor& e, int s, int t) {
    e.SelStart = s;
    e.SelEnd = t;
  };
  const std::vector<Case> cases = {
      {"delete", [&](AudioEditor& e) { select(e, 100, 300), e.Delete(); },
       [](auto& v) { v.erase(v.begin() + 100, v.begin() + 300); }},
      {"cut odd ends", [&](AudioEditor& e) { select(e, 101, 301), e.Cut(); },
       [](auto& v) { v.erase(v.begin() + 100, v.begin() + 300); }},
      {"paste", [&](AudioEditor& e) { select(e, 10, 20), e.Copy(), e.CursorPos = 1000, e.Paste(); },
       [&](auto& v) { v.insert(v.begin() + 1000, a.begin() + 10, a.begin() + 20); }},
      {"silence 10 ms", [&](AudioEditor& e) { e.CursorPos = 5, e.InsertSilence(10); },
       [](auto& v) { v.insert(v.begin() + 5, 220, 0); }},  // 22050 x 10 div 1000
      {"null signal", [&](AudioEditor& e) { select(e, 50, 60), e.SilenceSelection(); },
       [](auto& v) { std::fill(v.begin() + 50, v.begin() + 60, 0); }},
      {"volume", [&](AudioEditor& e) { select(e, 0, 500), e.AdjustVolume(50); }, nullptr},
      {"normalize", [&](AudioEditor& e) { e.Normalize(); }, nullptr},
      {"fade in", [&](AudioEditor& e) { e.FadeIn(); }, nullptr},
      {"fade out", [&](AudioEditor& e) { select(e, 1000, 1101), e.FadeOut(); }, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    r.Open(a);
    c.run(*r.ed);
    const std::vector<std::int16_t> b = r.clip();
    EXPECT_NE(b, a);
    if (c.expect) {
      std::vector<std::int16_t> want = a;
      c.expect(want);
      EXPECT_EQ(b, want);
    }
    ASSERT_TRUE(r.ed->Controls().Undo);
    r.ed->Undo();
    EXPECT_EQ(r.clip(), a);
    ASSERT_TRUE(r.ed->Controls().Redo);
    r.ed->Redo();
    EXPECT_EQ(r.clip(), b);
    EXPECT_TRUE(r.errors.empty());
  }
}

TEST(AudioEditorCommands, FadesRampOverTheSelectionOrAllButTheLastTwoSamples) {
  Rig r;
  r.Open(std::vector<std::int16_t>(101, 10000));
  r.ed->FadeIn();
  const auto v = r.clip();
  EXPECT_EQ(v[0], 0);
  EXPECT_EQ(v[98], 10000);  // full level at the last sample of [0, 99)
  EXPECT_EQ(v[99], 10000);
  EXPECT_EQ(v[100], 10000);

  r.ed->SelStart = 10;
  r.ed->SelEnd = 21;
  r.ed->FadeOut();  // full level at the selection's start, silence at its last sample
  EXPECT_EQ(r.clip()[10], v[10]);
  EXPECT_EQ(r.clip()[20], 0);
  EXPECT_EQ(r.clip()[21], v[21]);
}

TEST(AudioEditorCommands, SelectionAfterUndoAndRedoShowsWhatCameBack) {
  Rig r;
  r.Open(Ramp(1000));
  r.ed->SelStart = 100;
  r.ed->SelEnd = 200;
  r.ed->Delete();
  EXPECT_FALSE(r.ed->HasSelection());
  r.ed->Undo();  // the restored samples are selected
  EXPECT_EQ(r.ed->SelStart, 100);
  EXPECT_EQ(r.ed->SelEnd, 200);

  r.ed->Copy();
  r.ed->CursorPos = 500;
  r.ed->Paste();
  r.ed->Undo();
  EXPECT_FALSE(r.ed->HasSelection());
  r.ed->Redo();  // the pasted samples again
  EXPECT_EQ(r.ed->SelStart, 500);
  EXPECT_EQ(r.ed->SelEnd, 600);

  r.ed->Undo();
  EXPECT_TRUE(r.ed->Controls().Redo);
  r.ed->FadeIn();  // a new change empties the redo list
  EXPECT_FALSE(r.ed->Controls().Redo);
}

TEST(AudioEditorCommands, SixEditsKeepFiveUndoSteps) {
  Rig r;
  const auto a = Ramp(2000);
  r.Open(a);
  std::vector<std::vector<std::int16_t>> states;
  for (int i = 0; i < 6; ++i) {
    r.ed->CursorPos = 100 * i;
    r.ed->InsertSilence(1);
    states.push_back(r.clip());
  }
  for (int i = 0; i < 5; ++i) r.ed->Undo();
  EXPECT_FALSE(r.ed->Controls().Undo);
  EXPECT_EQ(r.clip(), states[0]);  // the first edit can no longer be undone
}

TEST(AudioEditorCommands, VolumeAtOneHundredPercentAddsNoStep) {
  Rig r;
  r.Open(Ramp(100));
  r.ed->AdjustVolume(100);
  EXPECT_FALSE(r.ed->Controls().Undo);
}

TEST(AudioEditorCommands, PasteIntoAnEmptyClipInsertsAtTheStartAndFitsTheZoom) {
  Rig r;
  const auto a = Ramp(2000);
  r.Open(a);
  r.ed->SelStart = 0;
  r.ed->SelEnd = 2000;
  r.ed->Cut();
  EXPECT_EQ(r.ed->Clip.Count, 0);
  EXPECT_FALSE(r.ed->ZoomSet);
  r.ed->Paste();
  EXPECT_EQ(r.clip(), a);
  EXPECT_TRUE(r.ed->ZoomSet);
  EXPECT_DOUBLE_EQ(r.ed->Zoom, 769.0 / 2000);
}

TEST(AudioEditorCommands, ClipboardAndUndoFilesThatCannotBeWrittenStopTheCommand) {
  zvtest::TempDir holder;
  const fs::path gone = holder / "missing-folder";  // nothing can be created inside it
  Rig r(gone);
  r.Open(Ramp(1000));
  r.ed->SelStart = 10;
  r.ed->SelEnd = 20;
  r.ed->Copy();
  EXPECT_FALSE(r.ed->ClipboardFilled);
  EXPECT_FALSE(r.ed->Controls().Paste);
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0].rfind("Cannot create copy/paste file. Error : ", 0), 0u);

  // Cut and Delete would lose their samples for good: the clip stays as it was.
  const auto before = r.clip();
  r.ed->Cut();
  r.ed->Delete();
  r.ed->FadeIn();
  EXPECT_EQ(r.clip(), before);
  EXPECT_EQ(r.errors.back(), "Cannot undo. Error : -1");
}

TEST(AudioEditorCommands, AClipboardFileThatCannotBeReadIsReportedByPaste) {
  Rig r;
  r.Open(Ramp(1000));
  r.ed->SelStart = 10;
  r.ed->SelEnd = 20;
  r.ed->Copy();
  ASSERT_TRUE(r.ed->ClipboardFilled);
  // The clipboard file turns into a folder: it opens, but every read fails.
  const fs::path clipboard = r.dir / "copypaste.ae";
  fs::remove(clipboard);
  fs::create_directory(clipboard);
  const auto before = r.clip();
  r.ed->Paste();
  EXPECT_EQ(r.clip(), before);
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0].rfind("Cannot paste. Error : ", 0), 0u) << r.errors[0];
}

TEST(AudioEditorTransport, PlaysTheRangeAndPutsTheCursorBack) {
  const auto a = Ramp(1000);
  Rig r;
  r.Open(a);
  r.ed->CursorPos = 1000 - 255;  // fewer than 256 samples left
  r.ed->Play();
  EXPECT_EQ(r.out->starts, 0);

  r.ed->CursorPos = 100;
  r.ed->Play();  // the fake plays at once: the output's stop ends the playback
  EXPECT_EQ(r.ed->State, AudioEditor::kIdle);
  EXPECT_EQ(r.out->played, zvtest::Le16({a.begin() + 100, a.end() - 1}));  // one short of the end
  EXPECT_EQ(r.out->rate, 22050);
  EXPECT_EQ(r.ed->CursorPos, 100);

  r.out->played.clear();
  r.ed->SelStart = 300;
  r.ed->SelEnd = 700;
  r.ed->Play();
  EXPECT_EQ(r.out->played, zvtest::Le16({a.begin() + 300, a.begin() + 700}));
  EXPECT_EQ(r.ed->CursorPos, 100);
}

TEST(AudioEditorTransport, MarkerFollowsThePlayedSamplesAndEditsWaitWhilePlaying) {
  Rig r;
  r.Open(Ramp(100000));
  r.ed->CursorPos = 5000;
  r.ed->Play();  // the fake takes 64 buffers of 512 bytes at the start
  ASSERT_EQ(r.ed->State, AudioEditor::kPlaying);
  const auto c = r.ed->Controls();
  EXPECT_TRUE(c.Stop);
  EXPECT_FALSE(c.Del || c.Cut || c.Copy || c.Paste || c.Undo || c.Redo || c.Play || c.Record || c.Import);
  r.ed->MarkerTick();
  EXPECT_EQ(r.ed->CursorPos, 5000 + 64 * 256);
  r.out->bufferCount = 4;  // then four a pump
  r.ed->Pump();
  r.ed->MarkerTick();
  EXPECT_EQ(r.ed->CursorPos, 5000 + 68 * 256);
  r.ed->KeyDown(EditorKey::Space, false);
  EXPECT_EQ(r.ed->State, AudioEditor::kIdle);
  EXPECT_EQ(r.ed->CursorPos, 5000);
}

TEST(AudioEditorTransport, AnOutputThatDoesNotStartIsReportedAndLeavesTheEditorIdle) {
  Rig r;
  r.Open(Ramp(1000));
  r.out->failStart = true;
  r.ed->Play();
  EXPECT_EQ(r.ed->State, AudioEditor::kIdle);
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0], "Cannot start playing. Error: fake device missing");
}

TEST(AudioEditorTransport, RecordingAtTheClipsRateIsInsertedAtTheCursorAndUndoneWhole) {
  Rig r;
  const auto a = Ramp(1000);
  r.Open(a, 44100);
  std::vector<std::int16_t> heard(4410 * 2 + 100);
  for (std::size_t i = 0; i < heard.size(); ++i) heard[i] = static_cast<std::int16_t>(i % 300 - 150);
  heard[17] = -9000;    // peak of the first buffer
  heard[4500] = 12000;  // of the second
  r.in->script = heard;
  r.ed->CursorPos = 400;
  std::vector<int> levels;
  r.ed->OnOverlay = [&] { levels.push_back(r.ed->RecordLevel()); };
  r.ed->Record();
  ASSERT_EQ(r.ed->State, AudioEditor::kRecording);
  EXPECT_EQ(r.in->rate, 44100);
  EXPECT_EQ(r.in->buffer, 4410u);
  r.ed->Pump();
  EXPECT_EQ(levels, (std::vector<int>{9000, 12000}));
  r.ed->Stop();
  EXPECT_EQ(r.ed->State, AudioEditor::kIdle);
  std::vector<std::int16_t> want = a;
  want.insert(want.begin() + 400, heard.begin(), heard.end());
  EXPECT_EQ(r.clip(), want);
  EXPECT_EQ(r.ed->SelStart, 400);
  EXPECT_EQ(r.ed->SelEnd, 400 + static_cast<int>(heard.size()));
  r.ed->Undo();
  EXPECT_EQ(r.clip(), a);
}

TEST(AudioEditorTransport, RecordingWithoutAnInputSaysSoAndStaysIdle) {
  Rig r({}, false);
  r.Open(Ramp(1000));
  EXPECT_FALSE(r.ed->Controls().Record);
  r.ed->Record();
  EXPECT_EQ(r.ed->State, AudioEditor::kIdle);
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0], "Cannot start recording. Error: fake input missing");
}

TEST(AudioEditorFiles, OpenSaveAndTheirFailures) {
  Rig r;
  EXPECT_NE(r.ed->OpenClip(r.dir / "nothing.wav"), 0);
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0], "Cannot open file. Error code = -1");
  EXPECT_EQ(r.ed->Clip.Count, 0);

  const auto a = Ramp(3000);
  r.Open(a, 11025);
  EXPECT_EQ(r.ed->SampleRate, 11025);               // a WAV keeps its rate
  EXPECT_EQ(r.ed->Status().Duration, "00:00.272");  // 3000 / 11025 s
  r.ed->SelStart = 0;
  r.ed->SelEnd = 1000;
  r.ed->Delete();
  ASSERT_TRUE(r.ed->SaveClip(r.dir / "saved.wav"));
  Rig again;
  ASSERT_EQ(again.ed->OpenClip(r.dir / "saved.wav"), 0);
  EXPECT_EQ(again.clip(), Cut(a, 0, 1000));
  EXPECT_EQ(again.ed->SampleRate, 11025);

  // A save that cannot be written keeps the clip and the file that was there.
  EXPECT_FALSE(r.ed->SaveClip(r.dir / "no-folder" / "x.mp3"));
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(r.messages[0].rfind("Cannot save in mp3 format. Error code = ", 0), 0u);
  EXPECT_EQ(r.clip(), Cut(a, 0, 1000));
}

TEST(AudioEditorFiles, ClosingRemovesEveryWorkFile) {
  Rig r;
  r.Open(Ramp(3000));
  for (int i = 0; i < 8; ++i) {
    r.ed->SelStart = 10;
    r.ed->SelEnd = 20;
    r.ed->Copy();
    r.ed->FadeOut();
    if (i % 3 == 2) r.ed->Undo();
  }
  r.ed->Close();
  for (const auto& e : fs::directory_iterator(r.dir.path())) EXPECT_NE(e.path().extension(), ".ae") << e.path();
}
