#pragma once
// What the Design page needs from outside the workspace: the live preview of the player (the design
// preview frame over the player control) and the main window's services for a preview rebuild.
// The main window implements the host and hands in the preview; tests use recording fakes.

#include <QString>
#include <QWidget>
#include <functional>
#include <string>

#include "widgets/msg_form.h"

namespace zv {

class TQuiz;

// The player preview the page shows and restyles.
class DesignPreview {
 public:
  virtual ~DesignPreview() = default;
  // The widget placed on the page; the page takes it into its layout.
  virtual QWidget* Widget() = 0;
  virtual void CreatePlayer() = 0;
  virtual void LoadMovie(const QString& file, int width, int height) = 0;
  // The design element as XML text; the movie restyles without a rebuild.
  virtual void ApplyDesign(const QString& xml) = 0;
  // Window colour order 0x00BBGGRR.
  virtual void SetBackgroundColor(quint32 bgr) = 0;
  virtual void SetVariable(const QString& name, const QString& value) = 0;
  // On: the movie gets no mouse input and the element under the mouse is looked up.
  virtual void SetPicking(bool on) = 0;
};

class DesignPageHost {
 public:
  virtual ~DesignPageHost() = default;
  // Builds the player movie for the preview (the current question only, or all of them) with the
  // preview flag set, and returns the movie's path. Throws zv::Error when it cannot.
  virtual std::string BuildDesignMovie(TQuiz& quiz, bool all_questions) = 0;
  // Runs `job` behind the wait window ("Building..."), the other windows disabled.
  virtual void RunWithWait(const QString& info, const std::function<void()>& job);
  // The program's message box; 1 for OK or Yes.
  virtual int ShowMsg(TMsgForm::Kind kind, const QString& text1, const QString& text2);
  // The standard file dialogs; empty when cancelled.
  virtual QString OpenFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter);
  virtual QString SaveFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter);
  // The captions dialog; true when captions were edited after the last Apply.
  virtual bool EditCaptions(QWidget* parent, TQuiz& quiz, const std::function<void()>& refresh);
  // The server-script editor on a script of the data tree ("savetodisk.php").
  virtual void EditScript(TQuiz& quiz, const std::string& name) {
    (void)quiz;
    (void)name;
  }
};

}  // namespace zv
