// The audio editor window offscreen, driven through its own widgets: selecting on the wave with the mouse
// and keys, the tool buttons with undo and redo, the popups, commands waiting while the clip plays, and
// saving (a failed save keeps the window and its clip).
#include <gtest/gtest.h>

#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <cstdlib>
#include <stdexcept>

#include "audio/audio_test_kit.h"
#include "audio/ui/ae_form.h"
#include "audio/ui/d_radio_button.h"
#include "audio/ui/effect_frames.h"
#include "audio/ui/g32_progress_bar.h"
#include "audio/ui/gauge_pick.h"
#include "audio/ui/popup_form.h"
#include "audio/ui/wave_view.h"
#include "audio_ui/sound_test_kit.h"
#include "qt_wait.h"

namespace fs = std::filesystem;
using zv::AudioEditor;
using zv::TAEForm;

namespace {

// A left click in the middle of a control, as the user gives it (a disabled control takes none).
void ClickOn(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

std::vector<std::int16_t> Tone(int n) {
  std::vector<std::int16_t> v(n);
  for (int i = 0; i < n; ++i) v[i] = static_cast<std::int16_t>((i * 37) % 16000 - 8000);
  return v;
}

class EditorWindow : public ::testing::Test {
 protected:
  void SetUp() override { Make(); }
  void Make() {
    auto o = std::make_unique<zvtest::FakeWaveOutput>();
    out = o.get();
    form = std::make_unique<TAEForm>(dir.path(), std::move(o), std::make_unique<zvtest::FakeWaveInput>());
    form->ShowError = [this](const QString& t) { errors.push_back(t); };
    form->ShowMessage = [this](const QString& t) { messages.push_back(t); };
    form->resize(770, 507);
    form->show();
    zvtest::Settle();
  }
  void Open(const std::vector<std::int16_t>& samples, const fs::path& file) {
    fs::create_directories(file.parent_path());
    zvtest::WriteBytes(file,
                       zvtest::WavBytes(zvtest::Wav([&](zvtest::WavSpec& w) { w.data = zvtest::Le16(samples); })));
    form->OpenFile(file);
  }
  AudioEditor& ed() { return form->Editor(); }
  // A mouse selection on the wave from x0 to x1 (one pixel a sample on a clip narrower than the wave).
  void Select(int x0, int x1) {
    zvtest::Press(form->ScopeImage, QPoint(x0, 100));
    zvtest::Drag(form->ScopeImage, QPoint(x1, 100));
    zvtest::Release(form->ScopeImage, QPoint(x1, 100));
  }
  // Drops a popup's frame down with a click on its button.
  template <class Frame>
  Frame* DropDown(zv::TPopupForm* popup) {
    ClickOn(popup);
    return popup->DropDown()->findChild<Frame*>();
  }
  std::vector<std::int16_t> clip() { return zvtest::Samples(ed().Clip); }

  zvtest::TempDir dir;
  zvtest::FakeSoundServices fakes;
  zvtest::FakeWaveOutput* out = nullptr;
  std::unique_ptr<TAEForm> form;
  std::vector<QString> errors, messages;
};

}  // namespace

TEST_F(EditorWindow, MouseSelectionDeleteUndoAndRedoThroughTheButtons) {
  const auto a = Tone(400);  // narrower than the wave: one pixel a sample
  Open(a, dir / "a.wav");
  ASSERT_EQ(ed().Width(), form->ScopeImage->width());
  EXPECT_FALSE(form->btnDelete->isEnabled());
  Select(51, 151);
  EXPECT_EQ(ed().SelStart, 51);
  EXPECT_EQ(ed().SelEnd, 150);                       // rounded toward zero to an even sample
  EXPECT_EQ(form->lbSelStart->text(), "00:00.002");  // 51 / 22050 s
  ClickOn(form->btnDelete);
  auto b = a;
  b.erase(b.begin() + 51, b.begin() + 150);
  EXPECT_EQ(clip(), b);
  ClickOn(form->btnUndo);
  EXPECT_EQ(clip(), a);
  ClickOn(form->btnRedo);
  EXPECT_EQ(clip(), b);
  EXPECT_TRUE(errors.empty());
}

// The clip's length is shown rounded to the nearest millisecond, as the sound panel shows a file's duration:
// 44,915 samples at 22,050 Hz last 2,036.96 ms. Before, the editor cut the fraction off (00:02.036) while the
// panel said 00:02.037.
TEST_F(EditorWindow, TheLengthIsRoundedToTheNearestMillisecondAsThePanelShowsIt) {
  Open(Tone(44915), dir / "a.wav");
  EXPECT_EQ(form->lbAudioDuration->text(), "00:02.037");
  if (const char* shot = std::getenv("ZV_AUDIO_EDITOR_SHOT")) form->grab().save(shot);
}

TEST_F(EditorWindow, KeysMoveSelectCopyAndPaste) {
  const auto a = Tone(400);
  Open(a, dir / "a.wav");
  QWidget* view = form->ScopeImage;
  ASSERT_TRUE(zv_test::AwaitKeyboard(view));
  zvtest::Key(view, Qt::Key_Right);
  zvtest::Key(view, Qt::Key_Right);
  EXPECT_EQ(ed().CursorPos, 2);
  zvtest::Key(view, Qt::Key_Control, Qt::ControlModifier);
  for (int i = 0; i < 5; ++i) zvtest::Key(view, Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(ed().SelStart, 2);
  EXPECT_EQ(ed().SelEnd, 6);
  zvtest::Key(view, Qt::Key_C, Qt::ControlModifier);
  EXPECT_TRUE(form->btnPaste->isEnabled());
  zvtest::Key(view, Qt::Key_V, Qt::ControlModifier);  // at the cursor, 6
  auto b = a;
  b.insert(b.begin() + 6, a.begin() + 2, a.begin() + 6);
  EXPECT_EQ(clip(), b);
  zvtest::Key(view, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(clip(), a);
}

TEST_F(EditorWindow, ZoomButtonsFollowTheZoomAndTheScrollBarScrolls) {
  Open(Tone(7690 * 4), dir / "a.wav");
  EXPECT_FALSE(form->btnZoomOut->isEnabled());
  EXPECT_EQ(form->lbZoom->text(), "100%");
  ClickOn(form->btnMaxZoom);
  EXPECT_FALSE(form->btnZoomIn->isEnabled());
  EXPECT_TRUE(form->btnZoomOut->isEnabled());
  QScrollBar* bar = form->FilePosScrollBar;
  EXPECT_EQ(bar->maximum(), 7690 * 4 - ed().Width());
  // A click in the bar's trough right of its handle scrolls by one page, the wave's width.
  QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 40, bar->height() / 2));
  EXPECT_EQ(bar->value(), ed().Width());
  EXPECT_EQ(ed().FirstVisible, ed().Width());  // at zoom 1.0 a pixel is a sample
}

TEST_F(EditorWindow, VolumeAndSilencePopupsApplyTheirFrames) {
  const auto a = Tone(1000);
  Open(a, dir / "a.wav");
  auto* volume = DropDown<zv::TVolumeFrame>(form->pfVolume);
  ASSERT_NE(volume, nullptr);
  // The gauge's left end (15 pixels in) is its minimum, 10 %.
  QTest::mouseClick(volume->gpPercent, Qt::LeftButton, {}, QPoint(15, volume->gpPercent->height() / 2));
  EXPECT_EQ(volume->gpPercent->Position(), 10);
  ClickOn(volume->ToolBtn2);
  const auto quiet = clip();
  EXPECT_EQ(quiet[998], a[998]);  // without a selection the last two samples stay
  EXPECT_NEAR(quiet[10], a[10] / 10, 1);

  // Cancel leaves the clip alone; Apply inserts the typed seconds at the cursor.
  auto* silence = DropDown<zv::TSilenceFrame>(form->pfSilence);
  ASSERT_NE(silence, nullptr);
  ASSERT_TRUE(zv_test::AwaitKeyboard(silence->edTime));
  QTest::keyClick(silence->edTime, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(silence->edTime, "0.5");
  ClickOn(silence->btCancel);
  zvtest::Settle();  // the frame goes once its drop-down has closed
  EXPECT_EQ(clip(), quiet);
  silence = DropDown<zv::TSilenceFrame>(form->pfSilence);
  ASSERT_NE(silence, nullptr);
  ASSERT_TRUE(zv_test::AwaitKeyboard(silence->edTime));
  QTest::keyClick(silence->edTime, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(silence->edTime, "0.5");
  ClickOn(silence->btOK);
  EXPECT_EQ(ed().Clip.Count, 1000 + 11025);
}

// The seconds box takes what is typed: a value above 30 is refused with the range said and the box
// left open, a blank field inserts nothing, and Enter in the box applies.
TEST_F(EditorWindow, SilenceSecondsAreTypedFreelyAndCheckedOnApply) {
  Open(Tone(1000), dir / "a.wav");
  struct Case {
    const char* typed;
    bool enter;
    std::int32_t inserted;  // SampleRate x milliseconds div 1000
  };
  {
    auto* silence = DropDown<zv::TSilenceFrame>(form->pfSilence);
    ASSERT_NE(silence, nullptr);
    const std::int32_t before = ed().Clip.Count;
    ASSERT_TRUE(zv_test::AwaitKeyboard(silence->edTime));
    QTest::keyClick(silence->edTime, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(silence->edTime, "45");
    ClickOn(silence->btOK);
    zvtest::Settle();
    EXPECT_EQ(ed().Clip.Count, before);
    ASSERT_TRUE(form->pfSilence->Down());
    EXPECT_TRUE(silence->lbRange->isVisible());
    EXPECT_EQ(silence->lbRange->text(), "Enter from 0 to 30 seconds.");
    // The drop-down grew for the line: every row of the frame is whole, at its own height, none over another.
    QWidget* drop = form->pfSilence->DropDown();
    int below = 0;
    for (QWidget* row :
         std::initializer_list<QWidget*>{silence->rbInsert, silence->lbRange, silence->rbOverwrite, silence->btOK}) {
      const QRect r(row->mapTo(drop, QPoint(0, 0)), row->size());
      const int needed = row->hasHeightForWidth() ? row->heightForWidth(row->width()) : row->sizeHint().height();
      EXPECT_TRUE(drop->rect().contains(r)) << row->metaObject()->className() << " at " << r.y() << "+" << r.height()
                                            << " in a drop-down " << drop->height() << " high";
      EXPECT_GE(r.height(), needed) << row->metaObject()->className();
      EXPECT_GE(r.top(), below) << row->metaObject()->className() << " lies over the row above it";
      below = r.bottom() + 1;
    }
    ClickOn(silence->btCancel);
    zvtest::Settle();
    EXPECT_EQ(ed().Clip.Count, before);
  }
  for (const Case& c : {Case{"30", false, 22050 * 30}, Case{"", false, 0}, Case{"2.25", true, 22050 * 9 / 4}}) {
    SCOPED_TRACE(c.typed);
    const std::int32_t before = ed().Clip.Count;
    auto* silence = DropDown<zv::TSilenceFrame>(form->pfSilence);
    ASSERT_NE(silence, nullptr);
    ASSERT_TRUE(zv_test::AwaitKeyboard(silence->edTime));
    QTest::keyClick(silence->edTime, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(silence->edTime, Qt::Key_Backspace);
    QTest::keyClicks(silence->edTime, c.typed);
    EXPECT_EQ(silence->edTime->text(), c.typed);
    if (c.enter)
      QTest::keyClick(silence->edTime, Qt::Key_Return);
    else
      ClickOn(silence->btOK);
    zvtest::Settle();
    EXPECT_EQ(ed().Clip.Count - before, c.inserted);
    EXPECT_FALSE(form->pfSilence->Down());
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(EditorWindow, EditCommandsWaitWhileTheClipPlays) {
  Open(Tone(100000), dir / "a.wav");
  Select(10, 20);
  ClickOn(form->btnCopy);
  zvtest::Click(form->ScopeImage, QPoint(0, 100));  // the cursor to the start, no selection
  zvtest::Key(form->ScopeImage, Qt::Key_Return);
  ASSERT_EQ(ed().State, AudioEditor::kPlaying);
  for (QToolButton* b : {form->btnCut, form->btnCopy, form->btnPaste, form->btnDelete, form->btnUndo, form->btnRedo,
                         form->btnFadeIn, form->btnImport, form->btnStartPlay})
    EXPECT_FALSE(b->isEnabled()) << b->toolTip().toStdString();
  EXPECT_TRUE(form->btnStop->isEnabled());
  const auto before = clip();
  zvtest::Key(form->ScopeImage, Qt::Key_V, Qt::ControlModifier);
  zvtest::Key(form->ScopeImage, Qt::Key_Delete);
  EXPECT_EQ(clip(), before);
  zvtest::Key(form->ScopeImage, Qt::Key_Space);
  EXPECT_EQ(ed().State, AudioEditor::kIdle);
  EXPECT_TRUE(form->btnPaste->isEnabled());
}

// Every edit command, given through its button, key or popup, leaves Save clickable: the click on Save
// writes the edited clip.
TEST_F(EditorWindow, SaveAfterEveryEditCommandWritesTheEditedClip) {
  const auto a = Tone(400);
  zvtest::WriteBytes(dir / "b.wav",
                     zvtest::WavBytes(zvtest::Wav([&](zvtest::WavSpec& w) { w.data = zvtest::Le16(Tone(100)); })));
  fakes.chosen = QString::fromStdString((dir / "b.wav").string());
  using Steps = std::function<void()>;
  const auto popup_apply = [this](zv::TPopupForm* popup, bool second_choice) {
    if (popup == form->pfSilence) {
      auto* f = DropDown<zv::TSilenceFrame>(popup);
      ASSERT_NE(f, nullptr);
      if (second_choice) ClickOn(f->rbOverwrite);
      ClickOn(f->btOK);
    } else {
      auto* f = DropDown<zv::TVolumeFrame>(popup);
      ASSERT_NE(f, nullptr);
      if (second_choice)
        ClickOn(f->rbNormalize);
      else
        QTest::mouseClick(f->gpPercent, Qt::LeftButton, {}, QPoint(15, f->gpPercent->height() / 2));
      ClickOn(f->ToolBtn2);
    }
  };
  const std::vector<std::pair<const char*, Steps>> commands = {
      {"delete",
       [&] {
         Select(50, 100);
         ClickOn(form->btnDelete);
       }},
      {"delete key",
       [&] {
         Select(50, 100);
         zvtest::Key(form->ScopeImage, Qt::Key_Delete);
       }},
      {"cut",
       [&] {
         Select(50, 100);
         ClickOn(form->btnCut);
       }},
      {"paste",
       [&] {
         Select(50, 100);
         ClickOn(form->btnCopy);
         ClickOn(form->btnPaste);
       }},
      {"import", [&] { ClickOn(form->btnImport); }},
      {"insert silence", [&] { popup_apply(form->pfSilence, false); }},
      {"null signal",
       [&] {
         Select(50, 100);
         popup_apply(form->pfSilence, true);
       }},
      {"volume", [&] { popup_apply(form->pfVolume, false); }},
      {"normalize", [&] { popup_apply(form->pfVolume, true); }},
      {"fade in", [&] { ClickOn(form->btnFadeIn); }},
      {"fade out", [&] { ClickOn(form->btnFadeOut); }},
      {"undo",
       [&] {
         ClickOn(form->btnFadeIn);
         ClickOn(form->btnUndo);
       }},
      {"redo",
       [&] {
         ClickOn(form->btnFadeIn);
         ClickOn(form->btnUndo);
         ClickOn(form->btnRedo);
       }},
  };
  for (const auto& [name, steps] : commands) {
    SCOPED_TRACE(name);
    Make();
    Open(a, dir / "a.wav");
    steps();
    zvtest::Settle();
    const auto edited = clip();
    if (std::string(name) != "undo") {
      EXPECT_NE(edited, a);
    }
    ClickOn(form->btnOK);
    EXPECT_TRUE(form->Saved());
    Make();
    form->OpenFile(dir / "a.wav");
    EXPECT_EQ(clip(), edited);
  }
}

TEST_F(EditorWindow, SaveWritesTheClipAndAFailedSaveKeepsTheWindowOpen) {
  const auto a = Tone(400);
  Open(a, dir / "sub" / "a.wav");
  Select(0, 100);
  ClickOn(form->btnDelete);
  const auto b = clip();
  ASSERT_EQ(b, std::vector<std::int16_t>(a.begin() + 100, a.end()));

  // The folder turns into a file: the save cannot be written, even by root.
  fs::remove_all(dir / "sub");
  zvtest::WriteBytes(dir / "sub", "in the way");
  ClickOn(form->btnOK);
  EXPECT_FALSE(form->Saved());
  EXPECT_TRUE(form->isVisible());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].startsWith("Cannot save in wav format. Error code = "));
  EXPECT_EQ(clip(), b);

  fs::remove(dir / "sub");
  fs::create_directories(dir / "sub");
  ClickOn(form->btnOK);
  EXPECT_TRUE(form->Saved());
  EXPECT_FALSE(form->isVisible());
  Make();
  form->OpenFile(dir / "sub" / "a.wav");
  EXPECT_EQ(clip(), b);
}

// Sparse WAV files of 3 GB of 16-bit mono samples (1.5 G samples, more than the 2^30 - 1 a clip holds),
// opened and imported through the window: refused with the longest clip at the clip's rate before a
// sample is read, and the clip on screen stays as it was. The longest clip: (2^30 - 1) / 11025 Hz =
// 97391 s = 1623:11, / 22050 Hz = 48695 s = 811:35.
TEST_F(EditorWindow, ASoundLongerThanAClipHoldsIsRefusedBeforeReading) {
  struct ReadStarted : std::runtime_error {
    ReadStarted() : std::runtime_error("the samples were read") {}
  };
  const auto a = Tone(400);
  struct Case {
    const char* name;
    std::uint32_t rate;
    bool import;
    const char* longest;
  } cases[] = {
      {"open", 11025, false, "1623:11 (minutes:seconds) at 11025 Hz"},
      {"import at the cursor", 22050, true, "811:35 (minutes:seconds) at 22050 Hz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make();
    errors.clear();
    Open(a, dir / "a.wav");
    const fs::path huge = dir / "huge.wav";
    zvtest::WriteSparseWav(huge, c.rate, 16, 3u << 30);
    bool read = false;
    const zv::Progress shown = ed().OnProgress;
    ed().OnProgress = [&](std::int32_t done, std::int32_t total) {
      if (done > 0) {
        read = true;
        throw ReadStarted();
      }
      shown(done, total);
    };
    if (c.import) {
      fakes.chosen = QString::fromStdString(huge.string());
      ClickOn(form->btnImport);
    } else {
      EXPECT_NO_THROW(form->OpenFile(huge));
    }
    zvtest::Settle();
    EXPECT_FALSE(read);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], QString("The sound is too long for the sound editor, which holds at most ") + c.longest + ".");
    EXPECT_EQ(clip(), c.import ? a : std::vector<std::int16_t>{});
    EXPECT_EQ(form->ProgressBar->Position(), 0);
    fs::remove(huge);
  }
}
