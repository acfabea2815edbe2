// The audio editor window offscreen, driven through its own widgets: selecting on the wave with the mouse
// and keys, the tool buttons with undo and redo, the popups, commands waiting while the clip plays, and
// saving (a failed save keeps the window and its clip).
#include <gtest/gtest.h>

#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

#include "audio/audio_test_kit.h"
#include "audio/ui/ae_form.h"
#include "audio/ui/effect_frames.h"
#include "audio/ui/gauge_pick.h"
#include "audio/ui/popup_form.h"
#include "audio/ui/wave_view.h"
#include "audio_ui/sound_test_kit.h"
#include "workspace/qt_test_app.h"

namespace fs = std::filesystem;
using zv::AudioEditor;
using zv::TAEForm;

namespace {

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new zv_test::QtTestApp);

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
  zvtest::Press(form->ScopeImage, QPoint(51, 100));
  zvtest::Drag(form->ScopeImage, QPoint(151, 100));
  zvtest::Release(form->ScopeImage, QPoint(151, 100));
  EXPECT_EQ(ed().SelStart, 51);
  EXPECT_EQ(ed().SelEnd, 150);
  EXPECT_EQ(form->lbSelStart->text(), "00:00:002");  // 51 / 22050 s
  ASSERT_TRUE(form->btnDelete->isEnabled());
  form->btnDelete->click();
  auto b = a;
  b.erase(b.begin() + 51, b.begin() + 150);
  EXPECT_EQ(clip(), b);
  ASSERT_TRUE(form->btnUndo->isEnabled());
  form->btnUndo->click();
  EXPECT_EQ(clip(), a);
  ASSERT_TRUE(form->btnRedo->isEnabled());
  form->btnRedo->click();
  EXPECT_EQ(clip(), b);
  EXPECT_TRUE(errors.empty());
}

TEST_F(EditorWindow, KeysMoveSelectCopyAndPaste) {
  const auto a = Tone(400);
  Open(a, dir / "a.wav");
  QWidget* view = form->ScopeImage;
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
  form->btnMaxZoom->click();
  EXPECT_FALSE(form->btnZoomIn->isEnabled());
  EXPECT_TRUE(form->btnZoomOut->isEnabled());
  EXPECT_EQ(form->FilePosScrollBar->maximum(), 7690 * 4 - ed().Width());
  form->FilePosScrollBar->setValue(1000);
  EXPECT_EQ(ed().FirstVisible, 1000);
}

TEST_F(EditorWindow, VolumeAndSilencePopupsApplyTheirFrames) {
  const auto a = Tone(1000);
  Open(a, dir / "a.wav");
  form->pfVolume->Toggle();
  auto* volume = form->pfVolume->DropDown()->findChild<zv::TVolumeFrame*>();
  ASSERT_NE(volume, nullptr);
  volume->gpPercent->SetPosition(50);
  volume->Apply();
  const auto halved = clip();
  EXPECT_NE(halved, a);
  EXPECT_EQ(halved[998], a[998]);  // without a selection the last two samples stay
  EXPECT_NEAR(halved[10], a[10] / 2, 1);

  form->pfSilence->Toggle();
  auto* silence = form->pfSilence->DropDown()->findChild<zv::TSilenceFrame*>();
  ASSERT_NE(silence, nullptr);
  silence->edTime->setValue(0.5);
  silence->Cancel();
  zvtest::Settle();  // the frame goes once its drop-down has closed
  EXPECT_EQ(clip(), halved);
  form->pfSilence->Toggle();
  silence = form->pfSilence->DropDown()->findChild<zv::TSilenceFrame*>();
  ASSERT_NE(silence, nullptr);
  silence->edTime->setValue(0.5);
  silence->Apply();
  EXPECT_EQ(ed().Clip.Count, 1000 + 11025);
}

TEST_F(EditorWindow, EditCommandsWaitWhileTheClipPlays) {
  Open(Tone(100000), dir / "a.wav");
  ed().SelStart = 10;
  ed().SelEnd = 20;
  form->UpdateControls();
  form->btnCopy->click();
  ed().SelStart = ed().SelEnd = 0;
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

TEST_F(EditorWindow, SaveWritesTheClipAndAFailedSaveKeepsTheWindowOpen) {
  const auto a = Tone(3000);
  Open(a, dir / "sub" / "a.wav");
  ed().SelStart = 0;
  ed().SelEnd = 1000;
  form->btnDelete->click();
  const auto b = clip();

  // The folder turns into a file: the save cannot be written, even by root.
  fs::remove_all(dir / "sub");
  zvtest::WriteBytes(dir / "sub", "in the way");
  form->btnOK->click();
  EXPECT_FALSE(form->Saved());
  EXPECT_TRUE(form->isVisible());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].startsWith("Cannot save in wav format. Error code = "));
  EXPECT_EQ(clip(), b);

  fs::remove(dir / "sub");
  fs::create_directories(dir / "sub");
  form->btnOK->click();
  EXPECT_TRUE(form->Saved());
  EXPECT_FALSE(form->isVisible());
  Make();
  form->OpenFile(dir / "sub" / "a.wav");
  EXPECT_EQ(clip(), b);
}
