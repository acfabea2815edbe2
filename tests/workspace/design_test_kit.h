#pragma once
// For the Design page and its dialogs: a preview and a host that record what the page asks of
// them, a quiz in a sandbox whose data tree holds copies of the program's design presets, patterns,
// glyph styles, captions and certificate, and a wait for the event loop.

#include <QElapsedTimer>
#include <QStringList>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "document/environment/folders.h"
#include "qt_wait.h"
#include "tests/build_paths.h"
#include "tests/document/recording_host.h"
#include "widgets/design_page_host.h"

namespace zv_test {

class FakePreview : public zv::DesignPreview {
 public:
  FakePreview() : widget_(new QWidget) {}
  QWidget* Widget() override { return widget_; }
  void CreatePlayer() override { log << QStringLiteral("CreatePlayer"); }
  void LoadMovie(const QString& file, int width, int height) override {
    log << QStringLiteral("LoadMovie %1 %2x%3").arg(file).arg(width).arg(height);
  }
  void ApplyDesign(const QString& xml) override { designs << xml; }
  void SetBackgroundColor(quint32 bgr) override { background = bgr; }
  void SetVariable(const QString& name, const QString& value) override { log << name + u'=' + value; }
  void SetPicking(bool on) override { log << (on ? QStringLiteral("Picking on") : QStringLiteral("Picking off")); }

  QStringList log;
  QStringList designs;
  quint32 background = 0;

 private:
  QWidget* widget_;  // the page owns it once placed
};

class FakeDesignHost : public zv::DesignPageHost {
 public:
  std::string BuildDesignMovie(zv::TQuiz& quiz, bool all_questions) override;
  void RunWithWait(const QString& info, const std::function<void()>& job) override {
    waits << info;
    job();
  }
  int ShowMsg(zv::TMsgForm::Kind kind, const QString& text1, const QString& text2) override {
    messages << QString::number(kind) + u'|' + text1 + u'|' + text2;
    return answer;
  }
  QString OpenFileName(QWidget*, const QString&, const QString& folder, const QString&) override {
    folders << folder;
    return open_name;
  }
  QString SaveFileName(QWidget*, const QString&, const QString& folder, const QString&) override {
    folders << folder;
    return save_name;
  }
  bool EditCaptions(QWidget*, zv::TQuiz&, const std::function<void()>&) override { return captions_edited; }
  void EditScript(zv::TQuiz&, const std::string& name) override { scripts.push_back(name); }

  std::vector<bool> builds;  // all_questions of each build
  bool fail_build = false;
  std::string movie = "/tmp/preview/quiz.swf";
  QStringList waits, messages, folders;
  int answer = 1;
  QString open_name, save_name;
  bool captions_edited = false;
  std::vector<std::string> scripts;
};

// A quiz in a sandbox with copies of the program's data files in its data tree.
class DesignFixture : public QuizFixture {
 protected:
  void SetUp() override {
    const std::filesystem::path source = std::filesystem::path(ZV_FIXTURES) / "../../depot";
    for (const char* folder : {"Design", "Patterns", "Textures", "Objects", "Captions", "Certificates"}) {
      std::filesystem::copy(
          source / folder, sandbox.Depot() / folder,
          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    }
    zv::AppFolders().ObjectsFolder = sandbox.Depot().string() + "/Objects/";
    zv::AppFolders().RadioButtonsFolder = zv::AppFolders().ObjectsFolder + "Radio Buttons/";
    zv::AppFolders().CheckBoxesFolder = zv::AppFolders().ObjectsFolder + "Check Boxes/";
    QuizFixture::SetUp();
  }
};

}  // namespace zv_test
