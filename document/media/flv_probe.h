#pragma once
// The size and length of an FLV video, read from the file itself: the "FLV" header, then the
// script tag "onMetaData" whose AMF0 values "width", "height" and "duration" (seconds) describe it.

#include <string>
#include <string_view>

namespace zv {

struct FlvVideoInfo {
  int width = 320;
  int height = 240;
  int duration = 0;  // whole seconds, rounded
};

// Reads the metadata of FLV bytes into `info`. Values the file does not give keep their defaults
// (320, 240, 0). True only when both a width and a height were found. Damaged or foreign bytes
// give false and never read outside `bytes`.
bool ProbeFlvBytes(std::string_view bytes, FlvVideoInfo& info);

// The same for a file; a file that cannot be read gives false with the defaults.
bool ProbeFlvFile(const std::string& file, FlvVideoInfo& info);

// The video attached to a question: width, height and duration are always set (320, 240, 0 when
// the file tells nothing); true when its width and height were found.
bool QueryVideo(const std::string& file, int& width, int& height, int& duration);

}  // namespace zv
