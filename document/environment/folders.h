#pragma once
// The program's folders: the installed data tree and its sub-folders, the per-user temporary base
// folder with the working folder of the open quiz, and the author's "My Quizzes" folder. Every
// folder path ends in "/".

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/named_lock.h"

namespace zv {

// The folders of the program run, in the order InitCommonFolders sets them. One object holds them all,
// reached through AppFolders(); only start-up (and tests pointing the program at a sandbox) write it.
struct TAppFolders {
  std::string ProgramVersion;  // the program's version text (not a folder)
  std::string TempRootFolder;
  std::string ProgramFolder;
  std::string DepotFolder;
  std::string SamplesFolder;
  std::string TemplatesFolder;
  std::string SoundsFolder;
  std::string CaptionsFolder;
  std::string ObjectsFolder;
  std::string RadioButtonsFolder;
  std::string CheckBoxesFolder;
  std::string HtmlFolder;
  std::string DesignFolder;
  std::string FlashFolder;
  std::string MiscFolder;
  std::string AiccFolder;
  std::string Scorm12Folder;
  std::string Scorm13Folder;
  std::string HelpFolder;
  std::string IntroFolder;
  std::string PhpFolder;
  std::string CertificatesFolder;
  std::string PatternsFolder;
  std::string TexturesFolder;
  std::string ReportFolder;
  std::string FontsFolder;
  std::string MyQuizzesFolder;
  // The working folder of the open quiz: set when CreateQuizTempFolder makes it and cleared when
  // DeleteTempTree removes it; empty while no quiz is open.
  std::string OpenQuizFolder;
};

// The program's one folders object. It lives until the process ends, so objects destroyed at exit (a quiz
// held by a static) may still reach it.
TAppFolders& AppFolders();

// Sets every folder in order and creates the temporary base folder and "My Quizzes" when missing.
// The data tree is ProgramFolder + "Depot/" when it exists, otherwise the source tree's (a program
// run from its build tree). Called explicitly by main() and by tests, never from a static
// initialiser, because it touches the file system.
void InitCommonFolders();
// Clears every folder again.
void FinalizeCommonFolders();

// The per-user temporary base folder: "ZentrovaTemp-<uid>/" in the system temporary folder. When
// another user holds that name, InitCommonFolders takes "ZentrovaTemp/" in the user's runtime folder.
std::string TempRootFolderPath();

// Creates the next free working folder TempRootFolder + "Quiz<N>/" (N from 1), makes it the open
// quiz's (OpenQuizFolder) and returns it. The creation itself is the test for "free", so two
// instances never share one. Throws zv::Error
// (Msg::CannotCreateTempDir, or Msg::UnsafeTempFolder for a base folder that is a link or not
// ours) when no folder could be made.
std::string CreateQuizTempFolder();

// Deletes everything below `folder` when it lies inside the temporary base folder (by the path's
// own parts), and the folder itself unless it is the base folder. No part of the way is followed
// when it is a link: a link is removed, never what it points at. The base folder keeps the
// instance lock's files. Failures are ignored: what cannot be deleted stays. Deleting the open
// quiz's folder clears OpenQuizFolder.
void DeleteTempTree(std::string_view folder);

// The folder `relative` below `folder` opened as a descriptor, walked one part at a time and never
// through a link (nor `folder` itself a link); missing parts are made with `create`. -1 on failure,
// also for a ".." part. The caller closes it.
int OpenFolderBelow(const std::filesystem::path& folder, const std::filesystem::path& relative, bool create);

// The file of the program's instance lock, inside the temporary base folder it guards, so two
// processes of one user meet there whatever their sessions' runtime folders.
std::string InstanceLockPath();

// Takes the program's instance lock, to be held for the process's life. The first instance (no
// other process holds it) empties the temporary base folder of what earlier runs left, while later
// instances wait; no instance ever deletes a folder another live instance may use.
NamedLock AcquireInstanceLock(bool& first);

// For each "/"-terminated part of `relative`, in order, appends it to `base` and creates that
// folder when missing; a last part without "/" is ignored.
void CreateFolderChain(std::string_view base, std::string_view relative);

// A file title for a new project in `folder` that does not collide with existing ".pzv" files:
// "Untitled", then "Untitled2" beside "Untitled.pzv", "Untitled8" beside "Untitled7.pzv".
std::string NextFreeQuizName(std::string_view folder, std::string_view base);

}  // namespace zv
