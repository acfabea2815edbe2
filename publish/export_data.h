#pragma once
// The file set of one export: which files go into the target folder itself (root) and which into
// the content folder named after the quiz. The export fills it and the copy or the upload window
// delivers it.

#include <string>
#include <vector>

namespace zv {

struct TExportFile {
  std::string Source;       // full path of an existing file
  std::string Destination;  // file name only; empty means the source's own name
};

class TExportData {
 public:
  std::vector<TExportFile> Root;
  std::vector<TExportFile> Content;

  void Clear() {
    Root.clear();
    Content.clear();
  }
  void AddRootFile(std::string source, std::string destination = {}) {
    Root.push_back({std::move(source), std::move(destination)});
  }
  void AddContentFile(std::string source, std::string destination = {}) {
    Content.push_back({std::move(source), std::move(destination)});
  }
};

// The file set of the export in progress: filled by ExportQuiz and delivered by CopyExportFiles or
// the upload window; empty between exports. Nothing else fills it (a preview gathers its media into
// a list of its own).
TExportData& ExportData();

// The name an entry is delivered under: its destination, or the source's file name when the
// destination is empty or names no file of its own ("." or "..").
std::string DeliveredName(const TExportFile& file);

}  // namespace zv
